#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The input box: one or two texts, each under its own prompt, with OK and Cancel.
class frmInput : public QDialog {
    Q_OBJECT
public:
    explicit frmInput(QWidget *parent = nullptr);

    QLabel *Picture1 = nullptr;
    QLabel *msgText = nullptr;
    QLineEdit *Text1 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *Text2 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;

    // The texts of the last dialog (the library's module state).
    static QString lastText1, lastText2;

    // Lays the dialog out for one prompt (msg2 empty) or two.
    void arrange(bool twoPrompts);

public slots:
    void reject() override;

private slots:
    void Command1_Click();
};
