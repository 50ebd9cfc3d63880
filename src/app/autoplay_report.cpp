/*
 * Turns the figures of finished missions into text for people and for the CSV report. The
 * functions keep no state: they take records and return strings, and writing them out is left to
 * the caller. OneDecimal and Plural do the shared formatting, and Seconds builds on OneDecimal for
 * the mission line.
 */
#include "app/autoplay_report.h"

#include <cmath>
#include <cstdio>

namespace app {

namespace {

std::string OneDecimal(double value) {
    char text[64];
    // An infinite or NaN value would print as a word in a number column, so it becomes 0.0.
    std::snprintf(text, sizeof text, "%.1f", std::isfinite(value) ? value : 0.0);
    return text;
}

std::string Plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string Seconds(double seconds) {
    std::string text = OneDecimal(seconds);
    // The test runs on the rounded text, so 199.96 becomes "200.0" and then "200", while 112.4
    // keeps its decimal.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    return text;
}

std::string MissionLine(const MissionRecord& r) {
    return "mission " + std::to_string(r.mission) + ": " + (r.won ? "won" : "lost") + ", " +
           std::to_string(r.deerTaken) + "/" + std::to_string(r.target) + " deer, " +
           Plural(r.headShots, "head shot", "head shots") + ", " +
           Plural(r.shotsFired, "shot", "shots") + ", " + Seconds(r.secondsUsed) + " of " +
           Seconds(r.timeLimit) + " s, " + Plural(r.coins, "coin", "coins");
}

std::string ReportHeader() {
    return "mission,won,deer_taken,target,head_shots,shots_fired,seconds_used,time_limit,coins";
}

// The order here must match ReportHeader by hand; a column added to one needs its twin in the
// other.
std::string ReportRow(const MissionRecord& r) {
    return std::to_string(r.mission) + "," + (r.won ? "1" : "0") + "," +
           std::to_string(r.deerTaken) + "," + std::to_string(r.target) + "," +
           std::to_string(r.headShots) + "," + std::to_string(r.shotsFired) + "," +
           OneDecimal(r.secondsUsed) + "," + OneDecimal(r.timeLimit) + "," +
           std::to_string(r.coins);
}

std::string EndedLine(const MissionRecord& r) {
    return "autoplay: mission " + std::to_string(r.mission) +
           " ended: " + (r.won ? "won" : "lost") + ", " + Plural(r.shotsFired, "shot", "shots") +
           ", " + Plural(r.hits, "hit", "hits") + ", " +
           Plural(r.headShots, "head shot", "head shots");
}

std::string SummaryLine(const std::vector<MissionRecord>& records, const std::string& saveFile) {
    int won = 0, deer = 0, heads = 0, shots = 0, hits = 0;
    double seconds = 0;
    for (const MissionRecord& r : records) {
        won += r.won ? 1 : 0;
        deer += r.deerTaken;
        heads += r.headShots;
        shots += r.shotsFired;
        hits += r.hits;
        // Summed unrounded and rounded once at the end, so two missions of 10.04 s total 20.1,
        // though their rows show 10.0 each.
        seconds += r.secondsUsed;
    }
    // Losses are whatever was not won; an empty list gives zeros throughout.
    const int played = static_cast<int>(records.size());
    return "autoplay: " + Plural(played, "mission", "missions") + " played, " +
           std::to_string(won) + " won, " + std::to_string(played - won) + " lost; " +
           std::to_string(deer) + " deer taken, " + Plural(heads, "head shot", "head shots") +
           ", " + Plural(shots, "shot", "shots") + " (" + Plural(hits, "hit", "hits") + ") in " +
           OneDecimal(seconds) + " game seconds; progress saved in " + saveFile;
}

}  // namespace app
