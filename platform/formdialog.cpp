/*
 * Calls FormShow after QDialog's own show handling, for program-made shows only.
 */
#include "platform/formdialog.h"

#include <QShowEvent>

void TFormDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}
