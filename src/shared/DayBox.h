#pragma once
// A calendar of a window's bar: the day as dd/MM/yyyy with a pop-up month.
#include <QString>

class QDateEdit;
class QWidget;

namespace listwin {

QDateEdit *DayBox(QWidget *parent, const QString &name);

} // namespace listwin
