#pragma once

// Helpers for the tests of the real window: what it shows, presses as the
// window system delivers them, and the messages it opens.
#include "form1.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

namespace zappomat::robustness {

// The offscreen platform notes that it cannot pass size hints on whenever a
// window of fixed size, a message box, shows: a note about the test's
// platform, not about the program.
inline QtMessageHandler testlibHandler = nullptr;

inline void DropOffscreenNote(QtMsgType type, const QMessageLogContext &context,
                              const QString &message)
{
    if (message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    testlibHandler(type, context, message);
}

// Every test function fails on any other Qt warning. Call from init(), when
// the test library's own message handler is in place.
inline void FailOnAnyWarning()
{
    if (!testlibHandler)
        testlibHandler = qInstallMessageHandler(DropOffscreenNote);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// What the surface and its labels show, at device resolution.
inline QImage Shot(QWidget &widget, const QRect &area = QRect(QPoint(0, 0), QSize(-1, -1)))
{
    return widget.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

inline Rgb At(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

// For a test that ends trials itself: the real timers stand still, so that
// a slow run (a sanitizer on a busy machine) cannot outlast the 500 ms
// response window, or a period, between two of its steps.
inline void HoldTimers(Form1 &form)
{
    form.Timer1.SetActive(false);
    form.Timer2.SetActive(false);
}

// The smallest rectangle holding every pixel of that colour; empty if none.
inline QRect ColourBox(const QImage &image, Rgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == colour)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// A press and release through the window, as the window system hands them
// to Qt: a modal message blocks them, and Qt makes double clicks of quick
// pairs (QTest spaces its clicks so that it does not, unless told). pos is
// in the window's device-independent pixels.
inline void Click(Form1 &form, Qt::MouseButton button, QPoint pos)
{
    QTest::mouseClick(form.windowHandle(), button, {}, pos);
}

// The program's message box while one shows.
inline QMessageBox *OpenMessage()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    return nullptr;
}

inline void Dismiss(QMessageBox *box)
{
    box->button(QMessageBox::Ok)->click();
}

// Resizes a shown window to `size` and waits until it has that size. A
// compositor's configure for the window's first size may still be on its
// way and undo a resize made before it: the resize is made again then.
inline bool ResizeTo(QWidget &window, const QSize &size)
{
    window.resize(size);
    QCoreApplication::processEvents();
    for (int i = 0; i < 100 && window.size() != size; ++i) {
        QTest::qWait(50);
        window.resize(size);
        QCoreApplication::processEvents();
    }
    return window.size() == size;
}

// The layout's rules in pixels: the start label over the full width and
// the top third, the result label along the bottom edge, 33 pixels high.
inline bool LaidOut(const Form1 &form, QString *why = nullptr)
{
    const int w = form.width();
    const int h = form.height();
    const QRect l1 = form.Label1.geometry();
    const QRect l2 = form.Label2.geometry();
    const bool ok = l1.topLeft() == QPoint(0, 0) && l1.width() == w
                    && qAbs(l1.height() - h / 3.0) <= 1 && l2.x() == 0 && l2.width() == w
                    && l2.height() == 33 && qAbs(l2.y() - (h - 33)) <= 1;
    if (!ok && why) {
        *why = QString::asprintf("window %dx%d, Label1 %d,%d %dx%d, Label2 %d,%d %dx%d", w, h,
                                 l1.x(), l1.y(), l1.width(), l1.height(), l2.x(), l2.y(),
                                 l2.width(), l2.height());
    }
    return ok;
}

} // namespace zappomat::robustness

#define VERIFY_LAID_OUT(form)                                                                      \
    do {                                                                                           \
        QString why;                                                                               \
        QVERIFY2(zappomat::robustness::LaidOut(form, &why), qPrintable(why));                      \
    } while (false)
