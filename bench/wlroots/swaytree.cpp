/*
 * Runs swaymsg for a fresh JSON tree on every call and walks it from the root, so answers are
 * never older than the call. The root's own rectangle gives the layout. Windows are found by
 * descending through tiled and floating children alike.
 */
#include "swaytree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace bench {

namespace {

QJsonObject Tree()
{
    FILE *out = popen("swaymsg -r -t get_tree", "r");
    if (!out)
        throw std::runtime_error("cannot run swaymsg");
    std::string text;
    char chunk[4096];
    while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, out))
        text.append(chunk, n);
    // The shell starts even if swaymsg cannot, so a failure shows only in this exit status, once
    // the output is read to its end.
    if (pclose(out) != 0)
        throw std::runtime_error("swaymsg -t get_tree failed; is SWAYSOCK set?");
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

Rect RectOf(const QJsonObject &node)
{
    // Missing keys read as 0, so a reply that is not valid JSON ends up as a 0 by 0 layout, which
    // SwayLayout rejects.
    const QJsonObject r = node.value(QStringLiteral("rect")).toObject();
    return {r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
            r.value(QStringLiteral("width")).toInt(), r.value(QStringLiteral("height")).toInt()};
}

std::optional<Rect> Find(const QJsonObject &node, pid_t pid)
{
    // A hidden window does not match, but the search goes on, so another visible window of the
    // process can still be found.
    if (node.value(QStringLiteral("pid")).toInt() == pid
        && node.value(QStringLiteral("visible")).toBool())
        return RectOf(node);
    // Depth first, tiled before floating: the first match wins.
    for (const auto &key : {QStringLiteral("nodes"), QStringLiteral("floating_nodes")})
        for (const QJsonValue child : node.value(key).toArray())
            if (auto found = Find(child.toObject(), pid))
                return found;
    return std::nullopt;
}

void List(const QJsonObject &node, std::string &out)
{
    // Nodes without a pid add no text, but their children are still listed.
    if (node.contains(QStringLiteral("pid"))) {
        out += "[pid " + std::to_string(node.value(QStringLiteral("pid")).toInt()) + " "
               + node.value(QStringLiteral("shell")).toString().toStdString()
               + (node.value(QStringLiteral("visible")).toBool() ? " visible" : " hidden") + " '"
               + node.value(QStringLiteral("name")).toString().toStdString() + "'] ";
    }
    for (const auto &key : {QStringLiteral("nodes"), QStringLiteral("floating_nodes")})
        for (const QJsonValue child : node.value(key).toArray())
            List(child.toObject(), out);
}

} // namespace

std::string SwayWindows()
{
    std::string out;
    List(Tree(), out);
    return out.empty() ? "no window" : out;
}

Rect SwayLayout()
{
    const Rect r = RectOf(Tree());
    if (r.width <= 0 || r.height <= 0)
        throw std::runtime_error("sway reports no output");
    return r;
}

std::optional<Rect> SwayWindowOf(pid_t pid)
{
    return Find(Tree(), pid);
}

} // namespace bench
