#pragma once
// What the built-in player tells about the missions it played: one line per mission on stdout,
// the same figures as rows of a CSV file, and a summary line at the end.
#include <ostream>
#include <string>
#include <vector>

namespace app {

// The figures of one mission as it ended.
struct MissionRecord {
    int mission = 0;
    bool won = false;
    int deerTaken = 0;
    int target = 0;
    int headShots = 0;       // shots whose bullet struck a head zone
    int shotsFired = 0;      // shots the gun fired
    int hits = 0;            // shots whose bullet struck a deer
    double secondsUsed = 0;  // of the mission clock
    double timeLimit = 0;
    int coins = 0;  // the balance once the results screen is up
};

// "mission 3: won, 5/5 deer, 2 head shots, 9 shots, 112.4 of 200 s, 130 coins".
std::string MissionLine(const MissionRecord& r);
// The header row of the report: "mission,won,deer_taken,target,head_shots,shots_fired,
// seconds_used,time_limit,coins".
std::string ReportHeader();
// One row of the report, with the columns of the header (won as 1 or 0, seconds with one
// decimal).
std::string ReportRow(const MissionRecord& r);
// The debug line with the shots of a mission that ended, hits among them (the balance run reads
// the hits from it): "autoplay: mission 3 ended: won, 9 shots, 7 hits, 2 head shots".
std::string EndedLine(const MissionRecord& r);
// "autoplay: 3 missions played, 2 won, 1 lost; 10 deer taken, 4 head shots, 20 shots (15 hits)
// in 412.0 game seconds; progress saved in PATH" (the balance run reads its one mission's hits
// from it).
std::string SummaryLine(const std::vector<MissionRecord>& records, const std::string& saveFile);

// Seconds as the lines show them: one decimal, without a trailing ".0" for whole numbers in the
// stdout line ("200", "112.4").
std::string Seconds(double seconds);

}  // namespace app
