#pragma once
#include "vlxmsg/Export.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

enum eOrientationConstants : int { espVertical = 1, espHorizontal = 2 };
enum ESplitBorderTypes : int { espbLeft = 1, espbTop = 2, espbRight = 3, espbBottom = 4 };

// A draggable bar dividing a window. The bar is a widget of the host window
// (the split object); while it is dragged a ghost bar follows the pointer inside
// the host less the borders, and the drop moves the split object there and tells
// the host to lay out its panes again.
//
// Host contract: set Orientation, then the Borders, then SplitObject; forward the
// bar's mouse press as SplitterMouseDown(host, ...) and every mouse move and
// release of the host to SplitterFormMouseMove / SplitterFormMouseUp; lay out the
// panes when SplitterFormMouseUp returns true. attach() does that wiring for a
// Qt window and emits splitMoved() instead of the true result.
class VLXMSG_EXPORT cSplitDDC : public QObject {
    Q_OBJECT
public:
    // Screen pixels; right and bottom are exclusive, as Windows rectangles.
    struct Rect {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Rect &) const = default;
    };

    explicit cSplitDDC(QObject *parent = nullptr);
    ~cSplitDDC() override;

    QWidget *SplitObject() const { return m_split; }
    void setSplitObject(QWidget *obj);
    // Border sizes in pixels; a type outside 1 to 4 throws std::out_of_range.
    void setBorder(ESplitBorderTypes eBorderType, int size);
    int Border(ESplitBorderTypes eBorderType) const;
    eOrientationConstants Orientation() const { return m_orientation; }
    void setOrientation(eOrientationConstants o);

    // x and y are not used: the pointer's screen position is read instead.
    void SplitterMouseDown(QWidget *hwnd, int x, int y);
    void SplitterFormMouseMove(int x, int y);
    bool SplitterFormMouseUp(int x, int y);

    // Wires the contract between a host window and its bar.
    void attach(QWidget *host, QWidget *bar);

    bool isDragging() const { return m_dragging; }
    Rect limitRect() const { return m_limit; }
    // The ghost bar now shown (all zero when none).
    Rect ghostRect() const { return m_lastDrawn; }

signals:
    void splitMoved();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void styleSplitObject();
    void drawGhost(const Rect &r);
    static int borderIndex(ESplitBorderTypes t);

    QPointer<QWidget> m_split;
    eOrientationConstants m_orientation = espVertical;
    int m_borders[4] = {64, 0, 64, 0};
    QPointer<QWidget> m_host;
    Rect m_limit;
    bool m_dragging = false;
    Rect m_lastDrawn;
    QPointer<QWidget> m_ghost;
    QPointer<QWidget> m_attachedHost, m_attachedBar;
};
