/*
 * Gives the main window access to list windows whose classes it does not know. A column or call
 * request goes first to the adapter registered under the window's object name, and if that has no
 * answer, to a property or invokable member of the requested name. Adapters sit in one table for
 * the whole program, where a second registration under a name replaces the first. A null window
 * gives null, 0 or false.
 */
#include "mainwindow/MainLists.h"

#include "shared/controls/bmSheet.h"

#include <QHash>
#include <QMetaMethod>
#include <QWidget>

namespace mainlists {

namespace {

QHash<QString, Adapter> &adapters()
{
    // Built on first use, so an adapter can be registered even from a static initialiser in
    // another source file.
    static QHash<QString, Adapter> a;
    return a;
}

// Finds an invokable member by name and argument count and calls it with the
// arguments converted to its parameter types.
bool invoke(QObject *o, const QString &method, const QVariantList &args, QVariant *result)
{
    const QMetaObject *mo = o->metaObject();
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (QString::fromLatin1(m.name()) != method || m.parameterCount() != args.size())
            continue;
        if (m.methodType() != QMetaMethod::Method && m.methodType() != QMetaMethod::Slot)
            continue;
        QVariantList converted = args;
        // The first member that fits by name and argument count decides: if an argument cannot be
        // converted to its type, the call fails without trying later overloads.
        for (int k = 0; k < converted.size(); ++k)
            if (!converted[k].convert(m.parameterMetaType(k)))
                return false;
        QGenericArgument a[4];
        for (int k = 0; k < converted.size() && k < 4; ++k)
            a[k] = QGenericArgument(m.parameterMetaType(k).name(), converted[k].constData());
        // Created with the member's return type so that the call can write straight into its
        // storage. The call is direct, so this and the converted arguments outlive it. A void
        // member leaves an invalid value in the result.
        QVariant ret;
        const QMetaType rt = m.returnMetaType();
        const bool hasReturn = rt.isValid() && rt.id() != QMetaType::Void;
        if (hasReturn)
            ret = QVariant(rt);
        const QGenericReturnArgument r = hasReturn ? QGenericReturnArgument(rt.name(), ret.data()) : QGenericReturnArgument();
        if (!m.invoke(o, Qt::DirectConnection, r, a[0], a[1], a[2], a[3]))
            return false;
        if (result)
            *result = ret;
        return true;
    }
    return false;
}

} // namespace

namespace {
struct TabList {
    const char *form;
    const char *caption;
};
const TabList kTabLists[] = {{"frmDS", "Ds lớp SH"}, {"frmDSLHP", "Ds lớp HP"}, {"frmDSGV", "Ds đơn vị"}, {"frmDSPH", "Ds phòng"}};
} // namespace

QString formName(int tab)
{
    // Tabs count from 1, the table from 0; tab 0 or 5 gives an empty name.
    return tab >= 1 && tab <= kTabs ? QLatin1String(kTabLists[tab - 1].form) : QString();
}

QString caption(int tab)
{
    return tab >= 1 && tab <= kTabs ? QString::fromUtf8(kTabLists[tab - 1].caption) : QString();
}

void registerAdapter(const QString &name, Adapter adapter)
{
    adapters().insert(name, std::move(adapter));
}

bmSheet *grid(QWidget *w)
{
    return w ? w->findChild<bmSheet *>(QStringLiteral("Grid")) : nullptr;
}

int column(QWidget *w, const QString &name)
{
    if (!w)
        return 0;
    const auto it = adapters().constFind(w->objectName());
    if (it != adapters().constEnd() && it->column) {
        // An adapter's 0 is a final answer, no such column; only a negative number passes the
        // question on to the property.
        const int col = it->column(w, name);
        if (col >= 0)
            return col;
    }
    // A property the window lacks reads as an invalid value, which converts to 0.
    return w->property(name.toLatin1().constData()).toInt();
}

bool call(QWidget *w, const QString &method, const QVariantList &args, QVariant *result)
{
    if (!w)
        return false;
    const auto it = adapters().constFind(w->objectName());
    // An adapter that returns false has not handled the call, so the lookup by name still gets its
    // turn.
    if (it != adapters().constEnd() && it->call && it->call(w, method, args, result))
        return true;
    return invoke(w, method, args, result);
}

} // namespace mainlists
