#include "MDIChild.h"

TMDIChildForm::TMDIChildForm(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
}
