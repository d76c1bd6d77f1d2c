/*
 * Strips rich text and link handling from a dialog's labels, at whatever depth findChildren()
 * meets them; a null dialog is left alone.
 */
#include "platform/ui/PlainText.h"

#include <QLabel>
#include <QWidget>

void makeLabelsPlainText(QWidget *dialog)
{
    if (!dialog)
        return;
    for (QLabel *l : dialog->findChildren<QLabel *>()) {
        l->setTextFormat(Qt::PlainText);
        l->setOpenExternalLinks(false);
        l->setTextInteractionFlags(l->textInteractionFlags() & ~Qt::LinksAccessibleByMouse
                                   & ~Qt::LinksAccessibleByKeyboard);
    }
}
