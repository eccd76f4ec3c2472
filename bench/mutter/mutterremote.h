#pragma once

#include <QString>

#include <cstdint>

namespace bench {

// A remote desktop session of mutter's (org.gnome.Mutter.RemoteDesktop)
// with a screencast of its monitor linked to it (org.gnome.Mutter.ScreenCast
// RecordMonitor, the pointer left out): input as a remote desktop client
// sends it, and the monitor's frames over PipeWire. Positions are the
// monitor's, which mutter puts at the layout's origin here.
class MutterRemote {
public:
    MutterRemote();
    ~MutterRemote();
    MutterRemote(const MutterRemote &) = delete;
    MutterRemote &operator=(const MutterRemote &) = delete;

    // The PipeWire node of the monitor's stream.
    std::uint32_t Node() const { return node; }

    void MoveTo(double x, double y);
    // `code`: a Linux input button code (BTN_LEFT ...).
    void Button(int code, bool pressed);
    void Key(std::uint32_t keysym, bool pressed);

private:
    void Call(const QString &method, const QVariantList &arguments);

    QString desktopSession, castSession, stream;
    std::uint32_t node = 0;
};

} // namespace bench
