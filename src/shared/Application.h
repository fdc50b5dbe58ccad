#pragma once
#include <QApplication>

// The program's application object: an error that escapes an event handler
// ends that action with a message instead of ending the program.
class CadApplication : public QApplication {
public:
    CadApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Shows an error of an action that failed (database or other).
    static void reportError(const QString &text);
    // Sets the program's own formats: dd/MM/yyyy dates, "." decimals, "," thousands.
    static void applyRegionalSettings();
};
