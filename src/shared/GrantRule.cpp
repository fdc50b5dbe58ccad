/*
 * Keeps one rule in a function-local static, which exists before first use; registering again
 * replaces the earlier rule for later calls.
 */
#include "shared/GrantRule.h"

namespace grantrule {

namespace {

Rule &registered()
{
    static Rule r;
    return r;
}

} // namespace

void registerRule(Rule rule)
{
    registered() = std::move(rule);
}

QSet<QString> tickable(const QString &table, const QString &code, const QStringList &accounts)
{
    return registered() ? registered()(table, code, accounts) : QSet<QString>();
}

} // namespace grantrule
