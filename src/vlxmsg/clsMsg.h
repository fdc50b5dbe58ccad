#pragma once
#include "vlxmsg/Export.h"

#include <QString>
#include <QVariant>

// Button sets of the message box; button 0 is the left-most.
enum MBoxButtons : int {
    mbOkOnly = 0,
    mbAgreeOnly = 1,
    mbOKNoWay = 2,
    mbOKCancel = 3,
    mbYesNo = 4,
    mbYesNoCancel = 5,
    mbExitNoWay = 6,
    mbExitNoWayCancel = 7,
    mbSaveDontSave = 8,
    mbLoadDontLoad = 9,
    mbPrintDontPrint = 10,
    mbEnterLeave = 11,
    MbEnterLeaveCancel = 12,
    mbIAgreeDontAgree = 13,
};

enum IconValue : int {
    mbNoIcon = 0,
    mbQuestion = 1,
    mbInfo = 2,
    mbNoEntry = 3,
    mbExclamation = 4,
    mbSave = 5,
    mbOpen = 6,
    mbPrint = 7,
    mbCritical = 8,
    mbTrash = 9,
};

// Colour themes of the message box.
enum MBoxStyle : int {
    mbFlat = 0,
    mbAutumn = 1,
    mbSpring = 2,
    mbsummer = 3,
    mbWinter = 4,
    mbPurple = 5,
    mbPink = 6,
    mbBlue = 7,
    mbYellow = 8,
    mbBrown = 9,
};

// The library's message box and input box. Values outside the enumerations are
// accepted: an unknown button set shows one button without a caption, an unknown
// theme keeps the window's colour and draws everything else black.
class VLXMSG_EXPORT clsMsg {
public:
    double RetNumber() const { return m_retNumber; }
    void setRetNumber(double v) { m_retNumber = v; }
    QString RetString() const { return m_retString; }
    void setRetString(const QString &v) { m_retString = v; }
    QString RetString2() const { return m_retString2; }
    void setRetString2(const QString &v) { m_retString2 = v; }

    // Asks for one text (msg2 empty) or two; true when a first text was given.
    // RetString and RetString2 get the texts, RetNumber the number the second one
    // starts with. A Null value throws std::invalid_argument before anything is
    // shown. Num is not used.
    bool MyInput(const QString &Msg1, const QVariant &Value1, const QString &msg2,
                 const QVariant &Value2, bool Num);

    void MsgBx(const QString &mess, MBoxButtons button, IconValue Icon,
               MBoxStyle Style);
    void Error(const QString &mess, MBoxButtons button, IconValue Icon,
               MBoxStyle Style);
    void Warning(const QString &mess, MBoxButtons button, IconValue Icon,
                 MBoxStyle Style);
    // True when the left-most button (or Enter) answered.
    bool What(const QString &mess, MBoxButtons button, IconValue Icon,
              MBoxStyle Style);

    QString myCaption() const { return m_caption; }
    void setMyCaption(const QString &v) { m_caption = v; }

private:
    double m_retNumber = 0;
    QString m_retString, m_retString2;
    QString m_caption;
};

namespace vlx {
// The number a text starts with: blanks, tabs and line feeds are skipped
// wherever they stand; "." is the decimal point; E or D starts an exponent;
// "&H" and "&O" start hexadecimal and octal digits; no number gives 0.
VLXMSG_EXPORT double Val(const QString &text);
} // namespace vlx
