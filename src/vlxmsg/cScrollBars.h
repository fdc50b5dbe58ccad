#pragma once
#include "vlxmsg/Export.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

class QScrollBar;
class QStyle;

enum EFSScrollBarConstants : int { efsHorizontal = 0, efsVertical = 1 };
enum EFSOrientationConstants : int { efsoHorizontal = 0, efsoVertical = 1, efsoBoth = 2 };
enum EFSStyleConstants : int { efsRegular = 0, efsEncarta = 1, efsFlat = 2 };

// Window scroll bars for any widget, in a regular, Encarta-style or flat look,
// with a simple value model per bar (Min, Max, Value, SmallChange, LargeChange)
// and two events: Scroll while the thumb is dragged, Change for every other
// change of a bar's value.
//
// The bars stand along the right and bottom edges of the widget, in a margin
// the class reserves (the widget's contents margins), as a window's own scroll
// bars stand outside its client area. Like a window's scroll information, the
// range runs from Min to Max + LargeChange with a page of LargeChange, so the
// thumb and page steps reach Max + 1 while line steps stop at Max.
class VLXMSG_EXPORT cScrollBars : public QObject {
    Q_OBJECT
public:
    explicit cScrollBars(QObject *parent = nullptr);
    ~cScrollBars() override;

    bool Visible(EFSScrollBarConstants eBar) const;
    void setVisible(EFSScrollBarConstants eBar, bool v);
    EFSOrientationConstants Orientation() const { return m_orientation; }
    void setOrientation(EFSOrientationConstants o);
    EFSStyleConstants Style() const { return m_style; }
    void setStyle(EFSStyleConstants s);
    int SmallChange(EFSScrollBarConstants eBar) const;
    void setSmallChange(EFSScrollBarConstants eBar, int v);
    bool Enabled(EFSScrollBarConstants eBar) const;
    void setEnabled(EFSScrollBarConstants eBar, bool v);
    int Min(EFSScrollBarConstants eBar) const;
    int Max(EFSScrollBarConstants eBar) const;
    int Value(EFSScrollBarConstants eBar) const;
    int LargeChange(EFSScrollBarConstants eBar) const;
    void setMin(EFSScrollBarConstants eBar, int v);
    void setMax(EFSScrollBarConstants eBar, int v);
    void setValue(EFSScrollBarConstants eBar, int v);
    void setLargeChange(EFSScrollBarConstants eBar, int v);
    bool CanBeFlat() const { return !m_noFlatApi; }
    // Attaches the bars to a widget, releasing the one attached before.
    void Create(QWidget *hWndA);

    // A scroll request of a bar, as the window's scroll messages carry them:
    // 0/1 line up/down, 2/3 page up/down, 4 thumb released, 5 thumb dragged to
    // trackPos, 6/7 to the start/end, 8 end of scrolling.
    void WindowProc(EFSScrollBarConstants eBar, int request, int trackPos = 0);

signals:
    void Scroll(EFSScrollBarConstants eBar);
    void Change(EFSScrollBarConstants eBar);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Info {
        int min = 0, max = 100, page = 0, pos = 0;
    };
    void release();
    void setInfo(int bar, Info info);
    void notify(int bar, bool scrolling);
    void showBar(int bar, bool show);
    void layoutBars();
    void onAction(int bar, int action);

    QPointer<QWidget> m_window;
    QPointer<QScrollBar> m_bars[2];
    QMargins m_savedMargins;
    bool m_noFlatApi = false;
    EFSOrientationConstants m_orientation = efsoBoth;
    EFSStyleConstants m_style = efsRegular;
    int m_smallChange[2] = {1, 1};
    bool m_visible[2] = {false, false};
    bool m_enabled[2] = {false, false};
    int m_lastValue[2] = {0, 0};
    Info m_info[2];
    std::unique_ptr<QStyle> m_flatStyle[2];
};
