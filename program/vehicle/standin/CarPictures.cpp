/*
 * Loads a vehicle's model file by extension and keeps its triangles in two forms: the parsed model
 * and a flat float array. Each load clears the old state first, then the reader matching the
 * extension fills in triangles or, for an X model, angles.
 */
#include "program/vehicle/standin/CarPictures.h"

#include "platform/fw/StoredPath.h"
#include "program/vehicle/Car.h"

#include <cstring>
#include <filesystem>
#include <system_error>

bool CarPictureRecord::Load(const std::wstring& path)
{
    Clear();
    m_strFileName = path;
    std::error_code ignored;
    // With the error code a file system failure counts as not loaded instead of throwing.
    m_bLoaded = !path.empty() && std::filesystem::is_regular_file(fw::ToLocalPath(path), ignored);
    return m_bLoaded;
}

void CarPictureRecord::Clear()
{
    m_strFileName.clear();
    m_nWidth = m_nHeight = 0;
    m_bLoaded = false;
}

bool C3DCarModel::Load(const CCar& car, const std::wstring& path)
{
    Clear();
    if (!CarPictureRecord::Load(path)) return false;
    const std::wstring extension = fw::ToLocalPath(path).extension().wstring();
    if (fw::SameNameNoCase(extension, L".w61")) {
        m_nKind = kW61;
        ReadW61(car);
    } else if (fw::SameNameNoCase(extension, L".fce")) {
        m_nKind = kFCE;
        ReadFCE();
    } else if (fw::SameNameNoCase(extension, L".x")) {
        m_nKind = kX;
        ReadXfrm();
    }
    // True means the file exists: a failed read or an unknown extension also ends here, with no
    // triangles.
    return true;
}

void C3DCarModel::Clear()
{
    CarPictureRecord::Clear();
    // An empty model also empties the flat array and recomputes the triangle count.
    TakeTriangles({});
    m_nKind = kW61;
    m_XfrmAngles = {};
    m_strXFile.clear();
}

bool C3DCarModel::ReadW61(const CCar& car)
{
    ModelTriangles model;
    const bool read = ReadW61File(fw::ToLocalPath(m_strFileName), car.m_dLength, model).Ok();
    TakeTriangles(std::move(model));
    return read;
}

bool C3DCarModel::ReadFCE()
{
    ModelTriangles model;
    const bool read = ReadFCEFile(fw::ToLocalPath(m_strFileName), model).Ok();
    TakeTriangles(std::move(model));
    return read;
}

void C3DCarModel::ReadXfrm()
{
    ReadXfrmFile(fw::ToLocalPath(m_strFileName), m_XfrmAngles);
    m_strXFile = m_strFileName;
}

// The contact pass reads the body triangles as eight floats per corner.
void C3DCarModel::TakeTriangles(ModelTriangles&& model)
{
    m_Model = std::move(model);
    // Two triangles have 6 corners and so fill 48 floats; the copy below relies on a corner being
    // exactly eight packed floats.
    m_Vertices.resize(m_Model.body.size() * 8);
    if (!m_Model.body.empty()) std::memcpy(m_Vertices.data(), m_Model.body.data(), m_Vertices.size() * sizeof(float));
    m_nTriangles = m_Model.BodyTriangles();
}
