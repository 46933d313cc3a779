/*
 * Gives the shared close dialog the shift title and button text, and uses the controller's
 * closeShift request as its close query.
 */
#include "closeshiftdialog.h"

#include "net/netquerycloseshift.h"

CloseShiftDialog::CloseShiftDialog(QWidget* parent)
    : CloseOperationDialog(QStringLiteral("Закрытие смены на ККТ"), QStringLiteral(" Закрыть смену "), parent)
{
}

NetQuery* CloseShiftDialog::closeQuery(quint16 userId, bool force)
{
    return controller.closeShift(userId, force);
}
