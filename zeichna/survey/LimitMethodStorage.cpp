/*
 * Stores and loads the diagram's values in three formats: a chunk with a fixed layout, an object
 * record whose length depends on the file version, and an archive stream of tagged values. The
 * first two carry no field names, so each reader must take the fields in exactly the order and
 * width its writer used. The archive leaves out some values that equal their defaults and ends
 * with tag 0. Each reader calls BoundsChanged once its values are in.
 */
#include "zeichna/survey/LimitMethodObject.h"

#include "platform/fw/Archive.h"
#include "platform/tensa/ArchiveTensa.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/KZVChunk.h"

namespace Zeichna {

// The fields go between InitChunk and CloseChunk, with the base class's part first, as ReadChunk
// expects. After that part, the sequence is the same as that of SaveObject at its highest version.
int CLimitMethodObject::SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const
{
    const LimitMethodValues& v = m_v;
    CKZVChunk chunk;
    chunk.InitChunk(kChunkId, 0, &file);
    CDxfObject::SaveChunk(file, draw);
    for (double d : {v.m_Origin.x, v.m_Origin.y, v.m_dRotation, v.m_dPedRestX, v.m_dPedRestY, v.m_dAMin, v.m_dAMax,
                     v.m_dSMax, v.m_dVMax, v.m_dVScaling, v.m_dDist1X1, v.m_dDist1X2})
        file.dWrite(d);
    // Text height is stored as a hundredfold, 0.4 m as 40, and ReadChunk divides it again. The
    // scaling happens in the list, so the object's own value stays as it is.
    for (float f : {v.m_fDistGridMajor, v.m_fVelGridMajor, v.m_fTolBeforeLower, v.m_fTolBeforeUpper, v.m_fDistGridMinor,
                    v.m_fVelGridMinor, v.m_fTextHeight * 100.0f})
        file.fWrite(f);
    file.DWWrite(v.m_nFlags);
    file.fWrite(v.m_fTolAfterLower);
    file.fWrite(v.m_fTolAfterUpper);
    for (double d : {v.m_dDist2X1, v.m_dDist2X2, v.m_dVel1V1, v.m_dVel1V2, v.m_dVel2V1, v.m_dVel2V2,
                     v.m_dFirstSplinters, v.m_dLastSplinters, v.m_dSMin})
        file.dWrite(d);
    // The mirror switches take one byte here but four in the archive format, so the readers are
    // not interchangeable.
    file.BWrite(uint8_t(v.m_bMirrorX));
    file.BWrite(uint8_t(v.m_bMirrorY));
    file.WriteColor(v.m_crCurve);
    chunk.CloseChunk(&file);
    return 1;
}

int CLimitMethodObject::ReadChunk(CBinInputFile& file, const CKZVChunk& chunk)
{
    // If the base part fails, none of the diagram's values have been touched yet.
    if (!CDxfObject::ReadChunk(file, chunk)) return 0;
    LimitMethodValues& v = m_v;
    // The list holds addresses in file order; a field added or moved here needs the same change in
    // SaveChunk, or all later fields shift.
    for (double* d : {&v.m_Origin.x, &v.m_Origin.y, &v.m_dRotation, &v.m_dPedRestX, &v.m_dPedRestY, &v.m_dAMin,
                      &v.m_dAMax, &v.m_dSMax, &v.m_dVMax, &v.m_dVScaling, &v.m_dDist1X1, &v.m_dDist1X2})
        *d = file.dRead();
    for (float* f : {&v.m_fDistGridMajor, &v.m_fVelGridMajor, &v.m_fTolBeforeLower, &v.m_fTolBeforeUpper,
                     &v.m_fDistGridMinor, &v.m_fVelGridMinor, &v.m_fTextHeight})
        *f = file.fRead();
    v.m_fTextHeight /= 100.0f;
    v.m_nFlags = file.DWRead();
    v.m_fTolAfterLower = file.fRead();
    v.m_fTolAfterUpper = file.fRead();
    for (double* d : {&v.m_dDist2X1, &v.m_dDist2X2, &v.m_dVel1V1, &v.m_dVel1V2, &v.m_dVel2V1, &v.m_dVel2V2,
                      &v.m_dFirstSplinters, &v.m_dLastSplinters, &v.m_dSMin})
        *d = file.dRead();
    v.m_bMirrorX = file.BRead();
    v.m_bMirrorY = file.BRead();
    v.m_crCurve = file.ReadColor();
    BoundsChanged();
    return 1;
}

// Writes what a reader of the given version knows. The thresholds build on each other, so a higher
// version only appends fields: version 104 ends after distance limit 2, and 106 adds the speed
// limits but no splinter positions.
int CLimitMethodObject::SaveObject(CBinOutputFile& file, const CDxfDraw* draw, uint32_t version, int) const
{
    const LimitMethodValues& v = m_v;
    // The type word is written for every version, even where nothing follows. ReadObject does not
    // read it, so it must be consumed before that call.
    file.usWrite(TypeLimitMethod);
    if (version > 100) CDxfObject::SaveObject(file, draw, version, 1);
    if (version > 101) {
        for (double d : {v.m_Origin.x, v.m_Origin.y, v.m_dRotation, v.m_dPedRestX, v.m_dPedRestY, v.m_dAMin, v.m_dAMax,
                         v.m_dSMax, v.m_dVMax, v.m_dVScaling, v.m_dDist1X1, v.m_dDist1X2})
            file.dWrite(d);
        for (float f : {v.m_fDistGridMajor, v.m_fVelGridMajor, v.m_fTolBeforeLower, v.m_fTolBeforeUpper})
            file.fWrite(f);
    }
    if (version > 102)
        for (float f : {v.m_fDistGridMinor, v.m_fVelGridMinor, v.m_fTextHeight * 100.0f}) file.fWrite(f);
    if (version > 103) {
        file.DWWrite(v.m_nFlags);
        file.fWrite(v.m_fTolAfterLower);
        file.fWrite(v.m_fTolAfterUpper);
        file.dWrite(v.m_dDist2X1);
        file.dWrite(v.m_dDist2X2);
    }
    if (version > 105)
        for (double d : {v.m_dVel1V1, v.m_dVel1V2, v.m_dVel2V1, v.m_dVel2V2}) file.dWrite(d);
    if (version > 106) {
        file.dWrite(v.m_dFirstSplinters);
        file.dWrite(v.m_dLastSplinters);
    }
    if (version > 107) {
        file.dWrite(v.m_dSMin);
        file.BWrite(uint8_t(v.m_bMirrorX));
        file.BWrite(uint8_t(v.m_bMirrorY));
    }
    // At or below this version the curve colour is dropped, and reading the record back leaves the
    // target's colour unchanged.
    if (version > 0x13131410) file.WriteColor(v.m_crCurve);
    return 1;
}

// Fields newer than the version keep the value the object already has, which for a new object is
// the constructor's default. A version 104 record, for instance, leaves speed limits, splinters,
// s-min, mirrors and colour as they were.
int CLimitMethodObject::ReadObject(CBinInputFile& file, uint32_t version)
{
    LimitMethodValues& v = m_v;
    if (version > 100) CDxfObject::ReadObject(file, version);
    if (version > 101) {
        for (double* d : {&v.m_Origin.x, &v.m_Origin.y, &v.m_dRotation, &v.m_dPedRestX, &v.m_dPedRestY, &v.m_dAMin,
                          &v.m_dAMax, &v.m_dSMax, &v.m_dVMax, &v.m_dVScaling, &v.m_dDist1X1, &v.m_dDist1X2})
            *d = file.dRead();
        for (float* f : {&v.m_fDistGridMajor, &v.m_fVelGridMajor, &v.m_fTolBeforeLower, &v.m_fTolBeforeUpper})
            *f = file.fRead();
    }
    if (version > 102) {
        v.m_fDistGridMinor = file.fRead();
        v.m_fVelGridMinor = file.fRead();
        // Undoes the hundredfold of SaveObject: 40 in the file becomes 0.4 m.
        v.m_fTextHeight = file.fRead() / 100.0f;
    }
    if (version > 103) {
        v.m_nFlags = file.DWRead();
        v.m_fTolAfterLower = file.fRead();
        v.m_fTolAfterUpper = file.fRead();
        v.m_dDist2X1 = file.dRead();
        v.m_dDist2X2 = file.dRead();
    }
    if (version > 105)
        for (double* d : {&v.m_dVel1V1, &v.m_dVel1V2, &v.m_dVel2V1, &v.m_dVel2V2}) *d = file.dRead();
    if (version > 106) {
        v.m_dFirstSplinters = file.dRead();
        v.m_dLastSplinters = file.dRead();
    }
    if (version > 107) {
        v.m_dSMin = file.dRead();
        v.m_bMirrorX = file.BRead();
        v.m_bMirrorY = file.BRead();
    }
    if (version > 0x13131410) v.m_crCurve = file.ReadColor();
    BoundsChanged();
    return 1;
}

// One function for both directions: storing writes tag and value pairs, loading loops over tags
// until 0. The tags make the order free and let values be absent, but a tag's number and value
// type must stay fixed, because existing archives depend on them.
void CLimitMethodObject::Serialize(fw::CArchive& ar)
{
    CDxfObject::Serialize(ar);
    LimitMethodValues& v = m_v;
    if (ar.IsStoring()) {
        // An origin at zero is left out. Loading does not reset absent values, so the target
        // should be newly constructed, or it keeps its former origin.
        if (v.m_Origin.x != 0.0 || v.m_Origin.y != 0.0) {
            ar << uint8_t(1);
            fw::operator<<(ar, v.m_Origin);
        }
        if (v.m_dRotation != 0.0) ar << uint8_t(2) << v.m_dRotation;
        ar << uint8_t(3);
        fw::operator<<(ar, Tensa::Vector2d(v.m_dPedRestX, v.m_dPedRestY));
        // Written in every case, even when unchanged: s-max, v-max and the grid spacings have
        // defaults that depend on the unit system, so an absent value could load differently under
        // another setting.
        ar << uint8_t(4) << v.m_dAMin << uint8_t(5) << v.m_dAMax << uint8_t(6) << v.m_dSMax << uint8_t(7) << v.m_dVMax
           << uint8_t(8) << v.m_dVScaling << uint8_t(10) << v.m_dDist1X1 << uint8_t(11) << v.m_dDist1X2;
        ar << uint8_t(12) << v.m_fDistGridMajor << uint8_t(13) << v.m_fVelGridMajor << uint8_t(14)
           << v.m_fTolBeforeLower << uint8_t(15) << v.m_fTolBeforeUpper << uint8_t(16) << v.m_fDistGridMinor
           << uint8_t(17) << v.m_fVelGridMinor << uint8_t(18) << v.m_fTolAfterLower << uint8_t(19)
           << v.m_fTolAfterUpper;
        ar << uint8_t(20) << v.m_dDist2X1 << uint8_t(21) << v.m_dDist2X2 << uint8_t(22) << v.m_dVel1V1 << uint8_t(23)
           << v.m_dVel1V2 << uint8_t(24) << v.m_dVel2V1 << uint8_t(25) << v.m_dVel2V2 << uint8_t(26)
           << v.m_dFirstSplinters << uint8_t(27) << v.m_dLastSplinters << uint8_t(28) << v.m_dSMin;
        // These tests must match the member initialisers. If the default text height changed from
        // 0.4 while this line did not, archives that left it out would load with the new height.
        // The height is stored in metres here, without the factor 100 of the other formats.
        if (v.m_bMirrorX) ar << uint8_t(30) << v.m_bMirrorX;
        if (v.m_bMirrorY) ar << uint8_t(31) << v.m_bMirrorY;
        if (v.m_crCurve != 255) ar << uint8_t(32) << v.m_crCurve;
        if (v.m_fTextHeight != 0.4f) ar << uint8_t(33) << v.m_fTextHeight;
        if (v.m_nFlags != 129) ar << uint8_t(34) << v.m_nFlags;
        // Tag 0 ends the list; without it the loader would take whatever follows as the next tag.
        ar << uint8_t(0);
        return;
    }
    for (;;) {
        uint8_t tag = 0;
        ar >> tag;
        switch (tag) {
        // The regular way out of the loop, and the point where all values are in and the bounds
        // can be marked as changed.
        case 0: BoundsChanged(); return;
        case 1: fw::operator>>(ar, v.m_Origin); break;
        case 2: ar >> v.m_dRotation; break;
        // Both coordinates share one tag as a vector but are separate members, hence the
        // temporary.
        case 3: {
            Tensa::Vector2d rest;
            fw::operator>>(ar, rest);
            v.m_dPedRestX = rest.x;
            v.m_dPedRestY = rest.y;
            break;
        }
        case 4: ar >> v.m_dAMin; break;
        case 5: ar >> v.m_dAMax; break;
        case 6: ar >> v.m_dSMax; break;
        case 7: ar >> v.m_dVMax; break;
        case 8: ar >> v.m_dVScaling; break;
        case 10: ar >> v.m_dDist1X1; break;
        case 11: ar >> v.m_dDist1X2; break;
        case 12: ar >> v.m_fDistGridMajor; break;
        case 13: ar >> v.m_fVelGridMajor; break;
        case 14: ar >> v.m_fTolBeforeLower; break;
        case 15: ar >> v.m_fTolBeforeUpper; break;
        case 16: ar >> v.m_fDistGridMinor; break;
        case 17: ar >> v.m_fVelGridMinor; break;
        case 18: ar >> v.m_fTolAfterLower; break;
        case 19: ar >> v.m_fTolAfterUpper; break;
        case 20: ar >> v.m_dDist2X1; break;
        case 21: ar >> v.m_dDist2X2; break;
        case 22: ar >> v.m_dVel1V1; break;
        case 23: ar >> v.m_dVel1V2; break;
        case 24: ar >> v.m_dVel2V1; break;
        case 25: ar >> v.m_dVel2V2; break;
        case 26: ar >> v.m_dFirstSplinters; break;
        case 27: ar >> v.m_dLastSplinters; break;
        case 28: ar >> v.m_dSMin; break;
        case 30: ar >> v.m_bMirrorX; break;
        case 31: ar >> v.m_bMirrorY; break;
        case 32: ar >> v.m_crCurve; break;
        case 33: ar >> v.m_fTextHeight; break;
        case 34: ar >> v.m_nFlags; break;
        // Values carry no length, so an unknown tag cannot be skipped. That includes 9 and 29,
        // which the writer does not use.
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
}

} // namespace Zeichna
