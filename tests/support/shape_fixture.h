#pragma once
// Small shapefiles and dBASE tables written through shapelib itself, never
// through the library under test: the tests' own fixtures and the sample
// generator share these writers.

#include <shapefil.h>

#include <string>
#include <vector>

namespace floodlib {

// A vertex in the file's units; Z is written only by 3-D shape types.
struct TFixtureVertex {
    double X;
    double Y;
    double Z = 0.0;
};
using TFixturePart = std::vector<TFixtureVertex>;
// One record: its parts in order (a point record has one part of one vertex).
using TFixtureShape = std::vector<TFixturePart>;

struct TFixtureField {
    const char* Name;
    DBFFieldType Type;
    int Width;
    int Decimals;
};

// Appends one record of shapeType with the parts of shape.
inline void AppendFixtureShape(SHPHandle shp, int shapeType, const TFixtureShape& shape) {
    std::vector<int> starts;
    std::vector<double> x, y, z;
    for (const TFixturePart& part : shape) {
        starts.push_back(static_cast<int>(x.size()));
        for (const TFixtureVertex& v : part) {
            x.push_back(v.X);
            y.push_back(v.Y);
            z.push_back(v.Z);
        }
    }
    SHPObject* object =
        SHPCreateObject(shapeType, -1, static_cast<int>(starts.size()), starts.data(), nullptr,
                        static_cast<int>(x.size()), x.data(), y.data(), z.data(), nullptr);
    SHPWriteObject(shp, -1, object);
    SHPDestroyObject(object);
}

// Writes shpName's ".shp" and ".shx" with one record per shape; false when
// the files cannot be created.
inline bool WriteFixtureShapes(const std::string& shpName, int shapeType,
                               const std::vector<TFixtureShape>& shapes) {
    SHPHandle shp = SHPCreate(shpName.c_str(), shapeType);
    if (shp == nullptr) {
        return false;
    }
    for (const TFixtureShape& shape : shapes) {
        AppendFixtureShape(shp, shapeType, shape);
    }
    SHPClose(shp);
    return true;
}

// Creates the table dbfName with fields in order, still without records;
// null when it cannot be created or a field cannot be added. The caller
// writes the records and closes it with DBFClose.
inline DBFHandle CreateFixtureTable(const std::string& dbfName,
                                    const std::vector<TFixtureField>& fields) {
    DBFHandle dbf = DBFCreate(dbfName.c_str());
    if (dbf == nullptr) {
        return nullptr;
    }
    for (const TFixtureField& field : fields) {
        if (DBFAddField(dbf, field.Name, field.Type, field.Width, field.Decimals) < 0) {
            DBFClose(dbf);
            return nullptr;
        }
    }
    return dbf;
}

} // namespace floodlib
