/*
 * Window for one shift, with two tabs: a totals page filled from the shift-totals record and a
 * documents page filled from the device. setShift is the entry point: it shows the window, writes
 * the totals, points the network controller at the device and starts an asynchronous read of the
 * shift's document range. The decoded documents go into the document table model, and making a row
 * current there pushes that document's items into the item model. The two save actions export the
 * loaded documents, either briefly or with items and VAT, through the shared CSV flow.
 */
#include "shiftwindow.h"

#include "common/netqueryobject.h"
#include "documentmodel.h"
#include "documenttablemodel.h"
#include "journalsupport.h"
#include "model/bomconfigfactory.h"
#include "model/shiftrecords.h"
#include "net/netqueryreadshiftdocuments.h"
#include "shiftcorrectionbox.h"
#include "shiftcsv/shiftdocumentscsv.h"
#include "shiftcsv/shiftitemscsv.h"
#include "shiftpaymentbox.h"
#include "shifttotalbox.h"
#include "widgets/messagebox.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A label's own number display: general notation, six significant digits.
QString general(double value)
{
    // For example, 150.5 gives "150.5" and 1234567 gives "1.23457e+06".
    return QString::number(value, 'g', 6);
}

// "нет", or the count and the sum of deposits, withdrawals, discounts or markups.
QString countAndSum(int count, double sum)
{
    // A zero count gives "нет" whatever the sum; for example, 3 and 150.5 give "3 на сумму 150.5".
    return count == 0 ? QStringLiteral("нет") : QStringLiteral("%1 на сумму %2").arg(count).arg(general(sum));
}

QString shortDateTime(const QDateTime& value)
{
    // An invalid date and time shows as an empty label.
    return value.isValid() ? QLocale::system().toString(value, QLocale::ShortFormat) : QString();
}

} // namespace

ShiftWindow::ShiftWindow(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : QMainWindow(parent), bomConfig(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion))
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    setCentralWidget(central);

    initJournalIcons();
    auto* toolBar = new QToolBar(this);
    toolBar->setIconSize(QSize(40, 40));
    auto* saveButton = new QToolButton(toolBar);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // InstantPopup opens the menu on any click, so the button itself triggers no action.
    saveButton->setPopupMode(QToolButton::InstantPopup);
    saveButton->setIcon(QIcon(QStringLiteral(":/icons/save")));
    saveButton->setToolTip(QStringLiteral("Сохранить в файл"));
    auto* menu = new QMenu(saveButton);
    menu->addAction(QStringLiteral("Кратко"), this, &ShiftWindow::exportSummary);
    menu->addAction(QStringLiteral("Детально"), this, &ShiftWindow::exportDetails);
    saveButton->setMenu(menu);
    toolBar->addWidget(saveButton);
    addToolBar(Qt::TopToolBarArea, toolBar);

    tabWidget = new QTabWidget(central);
    // Both pages are built here, so every label, panel and model a later setShift or slot touches
    // already exists.
    tabWidget->addTab(makeTotalsPage(), QStringLiteral("Итоги смены"));
    tabWidget->addTab(makeDocumentsPage(major, minor, build, country, ffdVersion), QStringLiteral("Документы"));
    layout->addWidget(tabWidget);
}

ShiftWindow::~ShiftWindow() = default;

QWidget* ShiftWindow::makeTotalsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    // The captions follow the TotalRow enum, which fillTotals uses to index totals.
    const QString captions[TotalRowCount] = {
        QStringLiteral("Номер смены:"),      QStringLiteral("Открыта:"),          QStringLiteral("Закрыта:"),
        QStringLiteral("Всего документов:"), QStringLiteral("Наличных в кассе:"), QStringLiteral("Внесений:"),
        QStringLiteral("Выплат:"),           QStringLiteral("Скидок:"),           QStringLiteral("Наценок:")};
    for (int row = 0; row < TotalRowCount; ++row) {
        totals[row] = new QLabel(page);
        form->addRow(captions[row], totals[row]);
    }
    layout->addLayout(form);

    const QString titles[GroupCount] = {
        QStringLiteral("Приход"),          QStringLiteral("Возврат прихода"),   QStringLiteral("Расход"),
        QStringLiteral("Возврат расхода"), QStringLiteral("Коррекция прихода"), QStringLiteral("Коррекция расхода")};
    auto* groupsLayout = new QHBoxLayout;
    for (int group = 0; group < GroupCount; ++group) {
        groups[group] = new QGroupBox(titles[group], page);
        auto* column = new QVBoxLayout(groups[group]);
        // The first four groups, sales through purchases return, hold a total box. The two
        // correction groups hold a correction box at index group minus SalesCorrectionGroup; for
        // example, group 5 uses correctionBoxes[1].
        if (group < SalesCorrectionGroup) {
            totalBoxes[group] = new ShiftTotalBox(groups[group]);
            column->addWidget(totalBoxes[group]);
        } else {
            correctionBoxes[group - SalesCorrectionGroup] = new ShiftCorrectionBox(groups[group]);
            column->addWidget(correctionBoxes[group - SalesCorrectionGroup]);
        }
        // Each of the six groups gets its own payment panel built from the same version fields, so
        // its rows follow the device's country.
        paymentBoxes[group] = new ShiftPaymentBox(bomConfig->major, bomConfig->minor, bomConfig->build,
                                                  bomConfig->country, bomConfig->ffdVersion, groups[group]);
        column->addWidget(paymentBoxes[group]);
        groupsLayout->addWidget(groups[group]);
    }
    // The trailing stretch keeps the group boxes packed to the left, including when some of them
    // are hidden.
    groupsLayout->addStretch(1);
    layout->addLayout(groupsLayout);
    return page;
}

QWidget* ShiftWindow::makeDocumentsPage(int major, int minor, int build, int country, int ffdVersion)
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    documentView = new QTableView(page);
    itemView = new QTableView(page);
    documentTableModel = new DocumentTableModel(major, minor, build, country, ffdVersion, this);
    documentModel = new DocumentModel(major, minor, build, country, ffdVersion, this);
    documentView->setModel(documentTableModel);
    itemView->setModel(documentModel);
    // selectionModel() exists only after setModel, so this connect has to follow it; each change
    // of the current row loads that document's items.
    connect(documentView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ShiftWindow::changeDocument);
    layout->addWidget(documentView);
    layout->addSpacing(24);
    layout->addWidget(itemView);
    return page;
}

void ShiftWindow::setShift(const QString& ipaddr, const QString& serial, QSharedPointer<BomShift> record)
{
    // The window is shown before the null check, so a null record still opens an empty window.
    show();
    if (!record)
        return;
    fillTotals(*record);
    // The controller has to be pointed at the device before loadDocuments builds its request.
    netController.setDevice(ipaddr, serial);
    // The shift number is narrowed to 16 bits for the request, and the record's first and last
    // document addresses bound what is read.
    loadDocuments(quint16(record->number()), record->firstDocAddress(), record->lastDocAddress());
}

void ShiftWindow::fillTotals(const BomShift& s)
{
    totals[NumberRow]->setText(QString::number(s.number()));
    totals[OpenedRow]->setText(shortDateTime(s.openDateTime()));
    totals[ClosedRow]->setText(shortDateTime(s.closeDateTime()));
    totals[DocumentsRow]->setText(QString::number(s.documentCount()));
    totals[CashRow]->setText(general(s.cashInDrawer()));
    totals[DepositsRow]->setText(countAndSum(s.depositCount(), s.depositTotal()));
    totals[WithdrawalsRow]->setText(countAndSum(s.withdrawCount(), s.withdrawTotal()));
    totals[DiscountsRow]->setText(countAndSum(s.discountCount(), s.discountTotal()));
    totals[MarkupsRow]->setText(countAndSum(s.markupCount(), s.markupTotal()));

    // The four plain operations are listed in Group order, so index op addresses groups,
    // totalBoxes and paymentBoxes alike; pay follows the order of ShiftPaymentBox::Kind.
    struct Operation {
        quint16 count;
        double total;
        double pay[5];
    };
    const Operation operations[4] = {
        {s.salesCount(),
         s.salesTotal(),
         {s.salesPaymentCash(), s.salesPaymentElectronic(), s.salesPaymentPostpay(), s.salesPaymentPrepay(),
          s.salesPaymentOther()}},
        {s.salesReturnCount(),
         s.salesReturnTotal(),
         {s.salesReturnPaymentCash(), s.salesReturnPaymentElectronic(), s.salesReturnPaymentPostpay(),
          s.salesReturnPaymentPrepay(), s.salesReturnPaymentOther()}},
        {s.purchasesCount(),
         s.purchasesTotal(),
         {s.purchasesPaymentCash(), s.purchasesPaymentElectronic(), s.purchasesPaymentPostpay(),
          s.purchasesPaymentPrepay(), s.purchasesPaymentOther()}},
        {s.purchasesReturnCount(),
         s.purchasesReturnTotal(),
         {s.purchasesReturnPaymentCash(), s.purchasesReturnPaymentElectronic(), s.purchasesReturnPaymentPostpay(),
          s.purchasesReturnPaymentPrepay(), s.purchasesReturnPaymentOther()}},
    };
    for (int op = 0; op < 4; ++op) {
        const Operation& o = operations[op];
        // An operation with a zero count hides its whole group box, and its labels are left
        // unwritten.
        if (o.count == 0) {
            groups[op]->hide();
            continue;
        }
        totalBoxes[op]->countLabel()->setText(QString::number(o.count));
        // Plain totals use two decimals, for example 1500 gives "1500.00", while correction totals
        // use general notation.
        totalBoxes[op]->totalLabel()->setText(QString::number(o.total, 'f', 2));
        paymentBoxes[op]->setPayments(o.pay[0], o.pay[1], o.pay[2], o.pay[3], o.pay[4]);
    }

    struct Correction {
        quint16 count;
        quint16 byOrder;
        double total;
        double pay[5];
    };
    const Correction corrections[2] = {
        {s.salesCorrectionCount(),
         s.salesCorrectionByOrderCount(),
         s.salesCorrectionTotal(),
         {s.salesCorrectionPaymentCash(), s.salesCorrectionPaymentElectronic(), s.salesCorrectionPaymentPostpay(),
          s.salesCorrectionPaymentPrepay(), s.salesCorrectionPaymentOther()}},
        {s.purchasesCorrectionCount(),
         s.purchasesCorrectionByOrderCount(),
         s.purchasesCorrectionTotal(),
         {s.purchasesCorrectionPaymentCash(), s.purchasesCorrectionPaymentElectronic(),
          s.purchasesCorrectionPaymentPostpay(), s.purchasesCorrectionPaymentPrepay(),
          s.purchasesCorrectionPaymentOther()}},
    };
    for (int c = 0; c < 2; ++c) {
        const Correction& k = corrections[c];
        const int group = SalesCorrectionGroup + c;
        // The two 16-bit counts are added as int so the sum cannot wrap. The group is hidden only
        // when both are zero; for example, 0 independent and 2 by order still shows it.
        if (int(k.count) + int(k.byOrder) == 0) {
            groups[group]->hide();
            continue;
        }
        correctionBoxes[c]->countLabel()->setText(QString::number(k.count));
        correctionBoxes[c]->orderCountLabel()->setText(QString::number(k.byOrder));
        correctionBoxes[c]->totalLabel()->setText(general(k.total));
        paymentBoxes[group]->setPayments(k.pay[0], k.pay[1], k.pay[2], k.pay[3], k.pay[4]);
    }
}

void ShiftWindow::loadDocuments(quint16 shift, quint32 first, quint32 last)
{
    // No progress dialog: the window stays usable while the documents arrive.
    auto* runner = new NetQueryObject(this);
    // finished carries the reply to parseDocumentData, and error carries a code and a message to
    // loadDocumentsError.
    connect(runner, &NetQueryObject::finished, this, &ShiftWindow::parseDocumentData);
    connect(runner, &NetQueryObject::error, this, &ShiftWindow::loadDocumentsError);
    runner->run(netController.readShiftDocuments(shift, first, last));
}

void ShiftWindow::parseDocumentData(QByteArray data)
{
    // An empty reply is ignored without a message, and the document list stays as it was.
    if (data.isEmpty())
        return;
    QList<QSharedPointer<ShiftDocument>> documents;
    QString error;
    // A damaged reply is not shown as a shorter list of documents.
    if (!decodeShiftDocuments(data, &documents, &error)) {
        MessageBox::critical(this, QStringLiteral("Загрузка сменных документов"), error);
        return;
    }
    // The item table is refilled only from changeDocument, so it is not cleared here.
    documentTableModel->setDocuments(documents);
}

void ShiftWindow::changeDocument(QModelIndex current, QModelIndex)
{
    // document() returns null for an invalid current index, such as row -1, and in that case the
    // item table keeps its items.
    const QSharedPointer<ShiftDocument> document = documentTableModel->document(current.row());
    if (!document)
        return;
    // The document's date is passed to the item model together with its items.
    documentModel->setItems(document->items, document->dateTime.date());
}

void ShiftWindow::loadDocumentsError(int, QString message)
{
    // The error code is dropped; only the message reaches the user.
    MessageBox::critical(this, QStringLiteral("Загрузка сменных документов"), message);
}

void ShiftWindow::exportSummary()
{
    exportShiftCsv(this, [this](const QString& path, QString* error) {
        // Both exports write the documents loaded so far; before the reply arrives the list is
        // empty.
        return ShiftDocumentsCsv::write(path, documentTableModel->documents(), error);
    });
}

void ShiftWindow::exportDetails()
{
    exportShiftCsv(this, [this](const QString& path, QString* error) {
        // The detailed export also needs the configuration's VAT data to write the items.
        return ShiftItemsCsv::write(path, documentTableModel->documents(), *bomConfig->vat, error);
    });
}
