#pragma once
#include "shared/db/Connection.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <string>

// Shared machinery of the benchmarks that run on the generated institution.
//
// A bench file registers figures and ends with BENCHKIT_MAIN():
//
//   static const bool registered = [] {
//       benchkit::figure("Student list of a class",
//                        [](benchmark::State &st, db::Connection &c) { for (auto _ : st) { ... } },
//                        [](benchmark::State &st, db::Connection &c) { for (auto _ : st) benchkit::readAll(c, sql, p); });
//       return true;
//   }();
//   BENCHKIT_MAIN()
//
// Every figure runs on SQLite and, when the run has a PostgreSQL cluster
// (CADMOSTEL_TEST_PG, as make bench gives), on PostgreSQL, always against the
// shared connection gConnection opened on that engine's institution. The floor
// of a figure is a plain query that reads the same rows once; the table printed
// at the end shows each figure's time beside its floor.
//
// The institution comes from the run: make bench generates it once
// (tools/bench.sh sets CADMOSTEL_BENCH_HOME to a workstation folder with the
// SQLite file and CADMOSTEL_BENCH_PG to the PostgreSQL database). A bench run by
// itself generates its own, of CADMOSTEL_BENCH_STUDENTS students (20,000).
namespace benchkit {

enum class Engine { SQLite, PostgreSQL };
const char *engineName(Engine e);

using Body = std::function<void(benchmark::State &, db::Connection &)>;
// Registers a figure on every engine; floor may be empty for a figure without one.
void figure(const std::string &name, Body body, Body floor = {});

// Reads every column of every row of a query once, with a forward-only query
// and nothing kept: the floor of a figure. Returns the number of rows.
qint64 readAll(db::Connection &c, const QString &sql, const db::Params &params = {});

// Keeps the platform plugin's remarks about windows shown without a screen
// (raise, propagateSizeHints, runtime folder) out of the figures' output.
void quietPlatform();

// Generates (or finds) the institutions, runs the registered figures and
// prints the table. The bench file's main.
int main(int argc, char **argv);

} // namespace benchkit

#define BENCHKIT_MAIN()                                                                                          \
    int main(int argc, char **argv)                                                                              \
    {                                                                                                            \
        return benchkit::main(argc, argv);                                                                       \
    }
