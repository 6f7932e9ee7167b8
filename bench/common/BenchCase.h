// What every benchmark program shares: its options, contenders that take turns, medians, and
// one result record per case for bench/run.sh to gather.
//
// Each program takes `--quick` (every case smaller, same records) and `--json PATH` (appends
// one JSON object per case, one a line, to PATH). A record:
//   {"case": "stored_1gb", "ours_s": 1.94, "peer": "libunarr", "peer_s": 2.86, "floor_s": 1.70,
//    "ratio": 1.14, "target": 1.15, "ours_rss_kb": 6388}
// with null for what a case has not (no peer, no floor, no memory figure). `ratio` is ours
// divided by what the target is stated against. A record may end with a "note" (a case
// skipped, a run that failed, what a ratio means); it is left out when there is none.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct Options {
  bool quick = false;
  std::string jsonPath;  // empty: print only
};

inline Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      options.quick = true;
    } else if (std::strcmp(argv[i], "--json") == 0 && i + 1 < argc) {
      options.jsonPath = argv[++i];
    }
  }
  return options;
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

inline double SecondsOf(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The contenders of one case, taking turns: one warm-up run each, then `rounds` rounds in
// which each runs once (A B C, A B C ...). Before every run `prepare` gets the contender's
// index (a fresh output folder, say) and the page cache's dirty pages are written out, so no
// run pays for the one before it. Returns each contender's times in seconds, one per round.
inline std::vector<std::vector<double>> TimesInTurns(
    const std::vector<std::function<void()>>& contenders,
    const std::function<void(std::size_t)>& prepare, int rounds) {
  std::vector<std::vector<double>> times(contenders.size());
  for (int round = -1; round < rounds; ++round) {
    for (std::size_t i = 0; i < contenders.size(); ++i) {
      if (prepare) prepare(i);
      ::sync();
      const double seconds = SecondsOf(contenders[i]);
      if (round >= 0) times[i].push_back(seconds);
    }
  }
  return times;
}

// As TimesInTurns; returns each contender's median time in seconds.
inline std::vector<double> TakeTurns(const std::vector<std::function<void()>>& contenders,
                                     const std::function<void(std::size_t)>& prepare,
                                     int rounds = 5) {
  std::vector<double> medians;
  for (auto& series : TimesInTurns(contenders, prepare, rounds))
    medians.push_back(Median(std::move(series)));
  return medians;
}

// The ratios of two series taken in turns, round by round: the two runs of a round are
// next to each other in time, so a load that changes during a case shifts both alike.
inline std::vector<double> RatiosByRound(const std::vector<double>& ours,
                                         const std::vector<double>& theirs) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
    ratios.push_back(ours[i] / theirs[i]);
  return ratios;
}

// The value below which the given fraction of the values lie (nearest rank).
inline double Quantile(std::vector<double> values, double fraction) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::lround(fraction * (values.size() - 1)));
  return values[rank];
}

struct CaseResult {
  std::string name;
  double oursSeconds = NAN;
  std::optional<std::string> peer;
  std::optional<double> peerSeconds;
  std::optional<double> floorSeconds;
  double ratio = NAN;
  double target = NAN;
  std::optional<long> oursRssKb;
  std::optional<std::string> note;
};

// Sets a case's times from two series taken in turns, ours first: each one's median, and the
// ratio as the median of the rounds' own ratios (the two runs of a round are next to each other
// in time, so a load that changes during the case shifts both alike), with the quartiles of
// those ratios in the note.
inline void SetPairedTimes(CaseResult& result, const std::vector<double>& ours,
                           const std::vector<double>& theirs) {
  const std::vector<double> ratios = RatiosByRound(ours, theirs);
  char note[96];
  std::snprintf(note, sizeof note, "ratio: median of %zu rounds' ratios, quartiles %.3f to %.3f",
                ratios.size(), Quantile(ratios, 0.25), Quantile(ratios, 0.75));
  result.oursSeconds = Median(ours);
  result.peerSeconds = Median(theirs);
  result.ratio = Median(ratios);
  result.note = note;
}

inline std::string JsonNumber(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", *value);
  return text;
}

inline std::string ToJson(const CaseResult& result) {
  std::string json = "{\"case\": \"" + result.name + "\"";
  json += ", \"ours_s\": " + JsonNumber(result.oursSeconds);
  json += ", \"peer\": " + (result.peer ? "\"" + *result.peer + "\"" : std::string("null"));
  json += ", \"peer_s\": " + JsonNumber(result.peerSeconds);
  json += ", \"floor_s\": " + JsonNumber(result.floorSeconds);
  json += ", \"ratio\": " + JsonNumber(result.ratio);
  json += ", \"target\": " + JsonNumber(result.target);
  json += ", \"ours_rss_kb\": " +
          (result.oursRssKb ? std::to_string(*result.oursRssKb) : std::string("null"));
  if (result.note) json += ", \"note\": \"" + *result.note + "\"";
  return json + "}";
}

// Prints the record and, with --json, appends it to the results file.
inline void Report(const Options& options, const CaseResult& result) {
  const std::string json = ToJson(result);
  std::printf("%s\n", json.c_str());
  if (options.jsonPath.empty()) return;
  if (FILE* file = std::fopen(options.jsonPath.c_str(), "a")) {
    std::fprintf(file, "%s\n", json.c_str());
    std::fclose(file);
  }
}

}  // namespace bench
