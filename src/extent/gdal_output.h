#pragma once
// What the raster outputs share in their use of GDAL: the drivers
// registered, GDAL's own messages kept off the log while a file is written
// (they end up in the numbered error instead), datasets closed on every
// path, and the error that names the file with GDAL's message. Included
// only by the sources of the outputs, which link GDAL.

#include <gdal.h>

#include <string>
#include <vector>

namespace floodlib {

// Registers GDAL's drivers (once per process) and, while it lives, keeps
// GDAL's messages on this thread from standard error; the last one stays
// readable through GdalMessage.
class TGdalMessages {
public:
    TGdalMessages();
    ~TGdalMessages();
    TGdalMessages(const TGdalMessages&) = delete;
    TGdalMessages& operator=(const TGdalMessages&) = delete;
};

// GDAL's last message on this thread.
std::string GdalMessage();

// Error 4702 for fileName with GDAL's message (its last one on this thread
// when none is given).
[[noreturn]] void GdalWriteError(const std::string& fileName, const std::string& message);
[[noreturn]] void GdalWriteError(const std::string& fileName);

// GDAL's driver of that name; error 4702 for fileName when GDAL has none.
GDALDriverH GdalDriver(const char* name, const std::string& fileName);

// Creation options as GDAL takes them: "KEY=VALUE" texts and a null at the
// end.
class TGdalOptions {
public:
    explicit TGdalOptions(std::vector<std::string> options);
    TGdalOptions(const TGdalOptions&) = delete;
    TGdalOptions& operator=(const TGdalOptions&) = delete;
    char** List() { return Pointers.data(); }

private:
    std::vector<std::string> Texts;
    std::vector<char*> Pointers;
};

// A dataset that is closed when the handle goes, on every path.
class TGdalDataset {
public:
    TGdalDataset() = default;
    explicit TGdalDataset(GDALDatasetH dataset) : Dataset(dataset) {}
    ~TGdalDataset();
    TGdalDataset(const TGdalDataset&) = delete;
    TGdalDataset& operator=(const TGdalDataset&) = delete;

    GDALDatasetH Get() const { return Dataset; }
    // Closes the dataset held, without a check, and holds dataset instead.
    void Reset(GDALDatasetH dataset = nullptr);
    // Closes the dataset (GDAL writes what it still holds); false when GDAL
    // reports a failure meanwhile.
    bool Close();

private:
    GDALDatasetH Dataset = nullptr;
};

// Writes one band's rows [row, row + rows) of width columns from values;
// error 4702 for fileName when GDAL fails.
void WriteBandRows(GDALDatasetH dataset, int band, long long row, long long rows, long long columns,
                   GDALDataType type, const void* values, const std::string& fileName);

} // namespace floodlib
