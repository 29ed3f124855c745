/*
 * Wraps GDAL's C interface so that failures end in one numbered error carrying GDAL's own message.
 * A TGdalMessages object should be alive first, as it registers the drivers and silences the
 * output; the error functions then read the last message GDAL stored.
 */
#include "extent/gdal_output.h"

#include "report/report.h"

#include <cpl_error.h>

#include <utility>

namespace floodlib {

TGdalMessages::TGdalMessages() {
    GDALAllRegister();
    CPLPushErrorHandler(CPLQuietErrorHandler);
    // Clears what earlier calls left, so that an old message is not reported for a new file.
    CPLErrorReset();
}

TGdalMessages::~TGdalMessages() {
    CPLPopErrorHandler();
}

std::string GdalMessage() {
    return CPLGetLastErrorMsg();
}

void GdalWriteError(const std::string& fileName, const std::string& message) {
    WriteError(4702,
               "GDAL kann die Datei '%s' nicht schreiben:\n%s\n"
               "Ordner, Schreibrechte und freien Speicherplatz prüfen.\n",
               fileName.c_str(), !message.empty() ? message.c_str() : "(ohne Meldung)");
}

void GdalWriteError(const std::string& fileName) {
    GdalWriteError(fileName, GdalMessage());
}

GDALDriverH GdalDriver(const char* name, const std::string& fileName) {
    GDALDriverH driver = GDALGetDriverByName(name);
    if (driver == nullptr) {
        // Stores a message as GDAL's last error, which GdalWriteError picks up in the next line.
        CPLError(CE_Failure, CPLE_AppDefined, "GDAL driver %s not available", name);
        GdalWriteError(fileName);
    }
    return driver;
}

TGdalOptions::TGdalOptions(std::vector<std::string> options) : Texts(std::move(options)) {
    for (std::string& text : Texts) {
        // The pointers lead into the strings of Texts, so Texts must not change once they are
        // taken.
        Pointers.push_back(text.data());
    }
    Pointers.push_back(nullptr);
}

TGdalDataset::~TGdalDataset() {
    Reset();
}

void TGdalDataset::Reset(GDALDatasetH dataset) {
    if (Dataset != nullptr) {
        GDALClose(Dataset);
    }
    Dataset = dataset;
}

bool TGdalDataset::Close() {
    GDALDatasetH dataset = Dataset;
    // Given up before closing, so that the destructor does not close it a second time.
    Dataset = nullptr;
    // Only failures raised by the closing itself should count below; warnings do not make it fail.
    CPLErrorReset();
    GDALClose(dataset);
    return CPLGetLastErrorType() != CE_Failure && CPLGetLastErrorType() != CE_Fatal;
}

void WriteBandRows(GDALDatasetH dataset, int band, long long row, long long rows, long long columns,
                   GDALDataType type, const void* values, const std::string& fileName) {
    GDALRasterBandH target = GDALGetRasterBand(dataset, band);
    // GDAL takes a non-const buffer for both directions but only reads it for GF_Write. The zeros
    // at the end mean values packed without gaps.
    if (GDALRasterIO(target, GF_Write, 0, static_cast<int>(row), static_cast<int>(columns),
                     static_cast<int>(rows), const_cast<void*>(values), static_cast<int>(columns),
                     static_cast<int>(rows), type, 0, 0) != CE_None) {
        GdalWriteError(fileName);
    }
}

} // namespace floodlib
