// The progress of nested transfers: each scope hears the master while it is the innermost one
// on that master, and gives the progress back to the scope it shadowed when it ends.
#include "pd_modbus.h"
#include "pd_transferprogress.h"

#include <gtest/gtest.h>
#include <optional>

namespace {
struct THeard
{
    QStringList lines;
    std::function<void(const TTransferProgress&)> handler(const QString& name)
    {
        return [this, name](const TTransferProgress& p) {
            lines << QStringLiteral("%1 %2/%3").arg(name).arg(p.Done).arg(p.Total);
        };
    }
};
} // namespace

TEST(ProgressScopes, AnInnerTransferShowsItsOwnProgressAndGivesTheOuterOneBack)
{
    TpdModbus master;
    TpdModbus other;
    THeard heard;
    // Someone else listens all along (the status bar, say): scopes never displace it.
    int statusBar = 0;
    const TListener bar = master.OnProgress.Listen([&](QObject*, int, int, int) { ++statusBar; });
    auto progress = [&](TpdModbus& m, int done, int total) { m.OnProgress(&m, 1, total, done); };
    {
        TProgressHandlerScope outer(master, heard.handler("outer"));
        progress(master, 1, 10);
        {
            TProgressHandlerScope inner(master, heard.handler("inner"));
            // A transfer on another master is another master's business.
            TProgressHandlerScope elsewhere(other, heard.handler("other"));
            progress(master, 5, 50);
            progress(other, 2, 20);
        }
        progress(master, 2, 10);
        progress(other, 3, 20); // nobody's scope any more
    }
    progress(master, 3, 10);
    EXPECT_EQ(heard.lines, (QStringList{"outer 1/10", "inner 5/50", "other 2/20", "outer 2/10"}));
    EXPECT_EQ(statusBar, 4);
    EXPECT_EQ(master.OnProgress.size(), 1u) << "only the status bar is left";
    EXPECT_TRUE(other.OnProgress == nullptr);
}

TEST(ProgressScopes, ScopesThatEndOutOfOrderLeaveTheRightOneListening)
{
    TpdModbus master;
    THeard heard;
    std::optional<TProgressHandlerScope> first;
    first.emplace(master, heard.handler("first"));
    std::optional<TProgressHandlerScope> second;
    second.emplace(master, heard.handler("second"));
    first.reset(); // the outer one ends first (a transfer handed over to a later one)
    master.OnProgress(&master, 1, 4, 1);
    second.reset();
    master.OnProgress(&master, 1, 4, 2);
    EXPECT_EQ(heard.lines, (QStringList{"second 1/4"}));
    EXPECT_TRUE(master.OnProgress == nullptr);
}
