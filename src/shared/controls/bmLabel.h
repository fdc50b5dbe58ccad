#pragma once
#include <QLabel>

// A label whose Caption is its text.
class bmLabel : public QLabel {
public:
    explicit bmLabel(QWidget *parent = nullptr) : QLabel(parent) {}
    explicit bmLabel(const QString &caption, QWidget *parent = nullptr) : QLabel(caption, parent) {}
    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
};
