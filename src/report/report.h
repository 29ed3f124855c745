#pragma once
// Progress log, numbered warnings and errors, critical errors and the
// process-wide return code that becomes the exit code.

#include <cstdio>

namespace floodlib {

// 0: nothing reported, 1: a warning was reported last, 2: an error.
extern int ReturnCode;
// Where WriteProgress writes; the runner points it at standard error.
// Null: progress lines are dropped.
extern FILE* ProgressStream;
// Where warnings and errors go; the runner points it at standard error.
// Null: the blocks are dropped (ReturnCode and the throws stay).
extern FILE* ErrorStream;
// Both streams must stay open, or be set to null, as long as any list of the
// library exists: the destructors and Clear of the node, element, edge and
// profile lists write progress lines ("Objekte freigegeben"), so a program
// that closes its log file sets the stream to null before the fclose, or
// closes it only after its last list (globals included) is gone.

// Current indentation of the progress log: two blanks per open "->" step.
constexpr int kIndentCapacity = 1000;
extern char Indent[kIndentCapacity + 1];

// Writes a time-stamped, indented progress line. A format beginning with
// "->" opens a level after the line, one beginning with "<-" closes one
// before it. Beyond kIndentCapacity characters the indentation stops growing.
void WriteProgress(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the warning block and sets ReturnCode to 1; returns normally.
void WriteWarning(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes the error block, empties Indent, sets ReturnCode to 2 and throws
// std::runtime_error("Fehler").
[[noreturn]] void WriteError(int code, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Writes the critical block naming the last component of file and the line,
// empties Indent, sets ReturnCode to 2 and throws std::runtime_error("Problem").
[[noreturn]] void WriteCriticalError(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The closing lines of a run that an exception ended, for the programs'
// catch blocks: after a reported error, when memory ran out, after any other
// exception (its what() first) and after one of unknown type.
void WriteRunAborted();
void WriteOutOfMemoryAbort();
void WriteUnexpectedAbort(const char* what);
void WriteUnknownAbort();

// Local time of day for the log's time stamp: UTC shifted by the whole hours
// of the time-zone offset, plus one hour in daylight-saving time.
void GetTimeOfDay(long* hours, long* minutes, long* seconds);

// The hour rule of GetTimeOfDay on given inputs: seconds since 1970 (UTC),
// time-zone offset in minutes west of Greenwich, daylight-saving flag.
void SplitTimeOfDay(long long epochSeconds, int minutesWest, int dstFlag, long* hours,
                    long* minutes, long* seconds);

} // namespace floodlib
