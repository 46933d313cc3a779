#include "openeditors.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>

void commitOpenEditors(QWidget* root)
{
    if (!root)
        return;
    const QList<QAbstractItemView*> views = root->findChildren<QAbstractItemView*>();
    for (QAbstractItemView* view : views) {
        const QList<QWidget*> children =
            view->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* editor : children) {
            // An editor covers its cell; a widget the view does not hold for that cell is
            // none of its editors.
            const QModelIndex index = view->indexAt(editor->geometry().center());
            if (!index.isValid() || view->indexWidget(index) != editor)
                continue;
            // What the delegate asks of the view when the editor loses focus: the value goes
            // to the model through the delegate's own check, then the editor is released.
            QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
            QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                                      Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        }
    }
}
