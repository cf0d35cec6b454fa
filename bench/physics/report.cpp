/*
 * Prints benchmark results as Markdown tables: a timing header, then one timing row per scene as
 * it finishes, and a separate quality table for all rows. A timing row's cells must line up with
 * the header's columns: first one median/p95 column per engine, then one ratio column per (ours,
 * peers) pair, in the same nested order in both functions. ReportColumns holds engine names plus
 * index lists into them, and each ReportRow's results are indexed by the same positions. In the
 * quality table, a negative quality value means the measure was not taken.
 */
#include "bench/physics/report.h"

#include <cstdio>
#include <functional>

namespace bench {

namespace {

// Writes into a 32-byte buffer; snprintf cuts longer output short instead of overrunning it.
std::string Format(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// Keeps about three significant digits: 12.345 gives "12.3", while 250.7 gives "251".
std::string Micro(double value) { return Format(value < 100.0 ? "%.1f" : "%.0f", value); }

// A terrain-build scene has no sleep setting, so its cell shows "-".
std::string SleepLabel(const SceneSpec& spec) {
    if (spec.kind == SceneKind::TerrainBuild) {
        return "-";
    }
    return spec.sleeping ? "on" : "off";
}

void PrintLine(const std::vector<std::string>& cells, std::ostream& out) {
    out << "|";
    for (const std::string& cell : cells) {
        out << " " << cell << " |";
    }
    out << "\n";
}

// Adds the Markdown separator row, one "---|" per header cell, so the column counts match.
void PrintHeader(const std::vector<std::string>& cells, std::ostream& out) {
    PrintLine(cells, out);
    out << "|";
    for (size_t i = 0; i < cells.size(); ++i) {
        out << "---|";
    }
    out << "\n";
}

}  // namespace

void PrintTimingHeader(const ReportColumns& columns, std::ostream& out) {
    std::vector<std::string> header = {"scene", "sleep"};
    for (const std::string& engine : columns.engines) {
        header.push_back(engine + " median / p95 us");
    }
    // ours and peers are indices into engines; ours is the outer loop, matching PrintTimingRow.
    for (int o : columns.ours) {
        for (int p : columns.peers) {
            header.push_back(columns.engines[o] + " / " + columns.engines[p]);
        }
    }
    PrintHeader(header, out);
}

// Assumes row.results follows the order of columns.engines. Each ratio is our median over the
// peer's, so 3.0 against 6.0 gives "0.50"; a peer median of zero or less gives "-". The flush
// makes each row appear as soon as it is measured.
void PrintTimingRow(const ReportColumns& columns, const ReportRow& row, std::ostream& out) {
    std::vector<std::string> cells = {row.spec.Label(), SleepLabel(row.spec)};
    for (const RunResult& result : row.results) {
        cells.push_back(Micro(result.timing.median) + " / " + Micro(result.timing.p95));
    }
    for (int o : columns.ours) {
        for (int p : columns.peers) {
            const double peer = row.results[p].timing.median;
            cells.push_back(peer > 0.0 ? Format("%.2f", row.results[o].timing.median / peer) : "-");
        }
    }
    PrintLine(cells, out);
    out.flush();
}

void PrintQualityTable(const ReportColumns& columns, const std::vector<ReportRow>& rows,
                       std::ostream& out) {
    struct Measure {
        const char* name;
        std::function<std::string(const Quality&)> value;
    };
    // Each lambda maps a negative value to an empty string. standing is -1 for none, 0 prints "NO"
    // and any other value prints "yes".
    const Measure measures[] = {
        {"largest penetration m",
         [](const Quality& q) {
             return q.maxPenetration < 0.0f ? std::string() : Format("%.4f", q.maxPenetration);
         }},
        {"top drift after 10 s m",
         [](const Quality& q) {
             return q.topDrift < 0.0f ? std::string() : Format("%.4f", q.topDrift);
         }},
        {"pyramid stands",
         [](const Quality& q) {
             return q.standing < 0 ? std::string() : std::string(q.standing ? "yes" : "NO");
         }},
        {"largest joint error m",
         [](const Quality& q) {
             return q.maxJointError < 0.0f ? std::string() : Format("%.4f", q.maxJointError);
         }},
    };
    std::vector<std::string> header = {"scene", "sleep", "measure"};
    header.insert(header.end(), columns.engines.begin(), columns.engines.end());
    PrintHeader(header, out);
    for (const ReportRow& row : rows) {
        for (const Measure& measure : measures) {
            std::vector<std::string> cells = {row.spec.Label(), SleepLabel(row.spec), measure.name};
            bool any = false;
            for (const RunResult& result : row.results) {
                const std::string value = measure.value(result.quality);
                any = any || !value.empty();
                cells.push_back(value.empty() ? "-" : value);
            }
            // A measure's line is left out when no engine has a value for it.
            if (any) {
                PrintLine(cells, out);
            }
        }
    }
}

}  // namespace bench
