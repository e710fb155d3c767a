/*
 * Tracks stale spells of the summary updates. Answered and Failed set or clear FStale and report
 * the edge of a spell, and SilentSince picks the time StatusText shows.
 */
#include "pd_rv5livestatus.h"

#include <QLocale>

bool TRv5LiveStatus::Answered(const QDateTime& at)
{
    FLastAnswer = at;
    FFirstFailure.reset();
    const bool ended = FStale;
    FStale = false;
    return ended;
}

bool TRv5LiveStatus::Failed(const QDateTime& at)
{
    // Only the first failure of a spell is kept, until Answered clears it.
    if (!FFirstFailure)
        FFirstFailure = at;
    const bool began = !FStale;
    FStale = true;
    return began;
}

std::optional<QDateTime> TRv5LiveStatus::SilentSince() const
{
    if (!FStale)
        return std::nullopt;
    // A last answer at 10:00:05 followed by failures from 10:00:08 reads as silent since 10:00:05.
    return FLastAnswer ? FLastAnswer : FFirstFailure;
}

QString TRv5LiveStatus::StatusText() const
{
    const std::optional<QDateTime> since = SilentSince();
    if (!since)
        return {};
    return QStringLiteral("No answer from the RV-500 since ") +
           QLocale::c().toString(*since, QStringLiteral("HH:mm:ss"));
}
