#pragma once
#include <QObject>
#include <QStringList>

namespace testkit {

// Closes each done notice (frmSuccess) as soon as it shows and keeps its
// text, for as long as it lives.
class DoneNotices : public QObject {
public:
    DoneNotices();
    ~DoneNotices() override;
    QStringList texts;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

} // namespace testkit
