/*
 * Gives the shared close dialog the archive title and button text, and uses the controller's
 * closeArchive request as its close query.
 */
#include "closearchivedialog.h"

#include "net/netqueryclosearchive.h"

CloseArchiveDialog::CloseArchiveDialog(QWidget* parent)
    : CloseOperationDialog(QStringLiteral("Закрытие архива на ККТ"), QStringLiteral(" Закрыть архив "), parent)
{
}

NetQuery* CloseArchiveDialog::closeQuery(quint16 userId, bool force)
{
    return controller.closeArchive(userId, force);
}
