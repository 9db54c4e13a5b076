/*
 * Stores a car's phases, phase results and marks in the project file, reads them back, and brings
 * phases from older files or from the old phase table into the present value layout. Phases and
 * marks are first read into a local vector and replace the car's own only once all of them have
 * been read. The results hold no phases of their own, so the phases have to be read before them.
 * ConvertReadSequences follows ReadSequences with the same version and must run once per load,
 * because a second shift of the values would erase what the first one moved.
 */
#include "program/model/manoeuvres/PhaseConversion.h"
#include "program/model/vehicle/Car.h"
#include "program/model/manoeuvres/LegacyPhaseTable.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Project versions at which the stored phases changed.
constexpr uint32_t kVersionFortyValues = 0x1313139A;
// From this version on each phase carries its own value count; before it the count follows from
// the version alone.
constexpr uint32_t kVersionValueCount = 0x131313F8;
constexpr uint32_t kVersionMarkTypes = 0x13131360;
constexpr uint32_t kVersionRealAcc = 0x1313136A;
constexpr uint32_t kVersionAckermann = 0x1313138B;
constexpr uint32_t kVersionWheelNine = 0x13131352;

// Six single values plus two vectors of three, all doubles, so one phase's results take 96 bytes.
constexpr int kResultValues = 12;

// The value count of a phase stored without one.
int ImplicitValueCount(uint32_t version)
{
    if (version < kVersionFortyValues) return 18;
    if (version == kVersionFortyValues) return 40;
    return kSeqValues;
}

void ShiftValues(CNewSeq50& p)
{
    // The clearing has to come before the loop, which fills 26 to 38 from 6 to 18; done afterwards
    // it would wipe the moved values. Value 9, for example, ends up at 29, while 0 to 5 and 19
    // stay where they are.
    std::fill(p.values + 20, std::end(p.values), 0.0);
    for (int m = 6; m <= 18; ++m) {
        p.values[m + 20] = p.values[m];
        p.values[m] = 0.0;
    }
}

struct OldRecord {
    int16_t row;
    int16_t type;
    int16_t width;
    SeRect rect;
};

OldRecord ReadOldRecord(const OldPhaseRecord& r)
{
    OldRecord o;
    // The table's words were 16-bit when it was made.
    o.row = static_cast<int16_t>(r.e);
    o.type = static_cast<int16_t>(r.type);
    o.width = static_cast<int16_t>(r.g);
    o.rect.type = o.type;
    std::copy(r.values, r.values + kOldPhaseValues, o.rect.values);
    return o;
}

} // namespace

void CCar::WriteSequences(Zeichna::CBinOutputFile& file, uint32_t version) const
{
    // The reader relies on this number, so it must agree with the length of the list walked below.
    file.lWrite(GetNrOfSequences());
    for (const SeqList* n = m_pSeqs; n; n = n->next) {
        file.lWrite(n->seq.type);
        if (version >= kVersionValueCount) file.sWrite(kSeqValues);
        for (const double v : n->seq.values) file.dWrite(v);
    }
}

int CCar::ReadSequences(Zeichna::CBinInputFile& file, uint32_t version)
{
    const bool counted = version >= kVersionValueCount;
    // The fewest bytes one phase can take: the type plus either the 2-byte count or the implied
    // values. A phase with 18 implied values needs 4 + 8 * 18 = 148.
    const uint64_t smallest = 4 + (counted ? 2 : 8 * uint64_t(ImplicitValueCount(version)));
    if (file.GetRemaining() < 4) return 0;
    const int32_t count = file.lRead();
    // Checked before the vector is allocated, so a damaged count cannot ask for more phases than
    // the rest of the file could hold. The sign is tested first because the cast would turn a
    // negative count into a huge one.
    if (count < 0 || uint64_t(count) > file.GetRemaining() / smallest) return 0;
    std::vector<CNewSeq50> phases(static_cast<size_t>(count));
    for (CNewSeq50& p : phases) {
        // Counted phases vary in length, so the check on the total does not cover the later ones.
        if (file.GetRemaining() < smallest) return 0;
        p.type = static_cast<int16_t>(file.lRead());
        int n = ImplicitValueCount(version);
        if (counted) n = file.sRead();
        // A count of 0 is accepted and leaves the phase's values as constructed; one above
        // kSeqValues would write past the array.
        if (n < 0 || n > kSeqValues || file.GetRemaining() < 8 * uint64_t(n)) return 0;
        for (int i = 0; i < n; ++i) p.SetLocalWerte(i, file.dRead());
    }
    // The car is changed only from here on, so each failed return above leaves its old phases in
    // place.
    FreeAllSeqs();
    for (size_t i = 0; i < phases.size(); ++i) AddSequence(static_cast<int>(i), phases[i]);
    InitActSeqPtr();
    SetSeqDuration(0);
    return 1;
}

// The order of the fields is the file format and must stay the same as in ReadSeqResults.
void CCar::WriteSeqResults(Zeichna::CBinOutputFile& file) const
{
    file.lWrite(GetNrOfSequences());
    for (const SeqList* n = m_pSeqs; n; n = n->next) {
        const CNewSeq50& p = n->seq;
        for (const double v : {p.tBegin, p.tLast, p.wayBegin, p.wayLast, p.rampEndWay, p.rampEndTime}) file.dWrite(v);
        file.WriteVector(p.velBegin);
        file.WriteVector(p.velLast);
    }
}

int CCar::ReadSeqResults(Zeichna::CBinInputFile& file)
{
    if (file.GetRemaining() < 4) return 0;
    const int32_t count = file.lRead();
    if (count < 0 || uint64_t(count) > file.GetRemaining() / (8 * kResultValues)) return 0;
    for (int i = 0; i < count; ++i) {
        CNewSeq50 p;
        // The phase is fetched first so that its type and values are kept when it is put back with
        // new results. For an index the list lacks, the reads below still run to keep the file
        // position right.
        const bool known = GetSequence(i, &p) != 0;
        p.tBegin = file.dRead();
        p.tLast = file.dRead();
        p.wayBegin = file.dRead();
        p.wayLast = file.dRead();
        p.rampEndWay = file.dRead();
        p.rampEndTime = file.dRead();
        p.velBegin = file.ReadVector();
        p.velLast = file.ReadVector();
        // Results of phases the list does not have are passed over.
        if (known) SetSequence(i, p);
    }
    return 1;
}

void CCar::SaveSeqLines(Zeichna::CBinOutputFile& file) const
{
    file.lWrite(static_cast<int32_t>(m_SeqLines.Size()));
    for (const SeqLine& line : m_SeqLines) {
        file.lWrite(line.type);
        // The data set is stored by its index, since a pointer would mean nothing when the file is
        // loaded again.
        file.lWrite(GetIndexFromDataSet(line.set));
    }
}

int CCar::ReadSeqLines(Zeichna::CBinInputFile& file, uint32_t version, bool withHistories)
{
    const bool typed = version >= kVersionMarkTypes;
    // A mark is a type and an index, 4 bytes each; older files hold the index alone, and such
    // marks get type 0.
    const uint64_t bytes = typed ? 8 : 4;
    if (file.GetRemaining() < 4) return 0;
    const int32_t count = file.lRead();
    if (count < 0 || uint64_t(count) > file.GetRemaining() / bytes) return 0;
    std::vector<SeqLine> lines;
    lines.reserve(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        SeqLine line;
        line.type = typed ? file.lRead() : 0;
        const int32_t index = file.lRead();
        // The index is resolved against the data sets the car has now, so these must be loaded
        // before the marks.
        line.set = GetDataSetFromIndex(index);
        // -1 is a mark without a data set; any other index must name one of
        // ours when the file holds the data sets.
        if (!line.set && index != -1) {
            // With the data sets in the file a bad index fails the whole read; without them just
            // this mark is dropped.
            if (withHistories) return 0;
            continue;
        }
        lines.push_back(line);
    }
    FreeSeqLines(true);
    for (const SeqLine& line : lines) StoreSeqLine(line.type, line.set);
    return 1;
}

void CCar::ConvertReadSequences(uint32_t version)
{
    for (SeqList* n = m_pSeqs; n; n = n->next) {
        // The direction of travel, value 9 before the shift, did not exist yet.
        const int16_t type = n->seq.type;
        // Has to happen before the shift, which moves value 9 to 29 and would carry the stale
        // number along.
        if (version < kVersionWheelNine && (type == SeqType::Acceleration || type == SeqType::DriveTrain))
            n->seq.values[9] = 0.0;
        if (version < kVersionFortyValues) ShiftValues(n->seq);
    }
    // Both updates come after the loop and so find the values already in their shifted places.
    if (version < kVersionRealAcc) UpdateAccelRealSeqs();
    if (version < kVersionAckermann) UpdateSteeringSeqs();
}

// Shifts the phases of all cars in use without looking at a version, so the caller must know that
// they still have the old layout.
void ShiftOldSeqValues()
{
    const int cars = std::clamp<int>(g_nCars, 0, kMaxCars);
    for (int c = 0; c < cars; ++c)
        for (SeqList* n = g_Cars[c].GetSeqs(); n; n = n->next) ShiftValues(n->seq);
}

void ConvertOldSeqTable()
{
    const int cars = std::clamp<int>(g_nCars, 0, kMaxCars);
    for (int c = 0; c < cars; ++c) g_Cars[c].FreeAllSeqs();
    for (const OldPhaseRecord& record : g_OldPhaseTable) {
        OldRecord r = ReadOldRecord(record);
        // The thousands of the row give the car: row 2003 belongs to car 2.
        const int car = r.row / 1000;
        if (car < 0 || car >= cars || r.width <= 0) continue;
        // Steering and lane change records make no phase of their own; their values come in
        // through the driving record that links to them.
        if (r.type == SeqType::Steering || r.type == SeqType::LaneChange) continue;
        double* v = r.rect.values;
        const bool driving =
            r.type == SeqType::Braking || r.type == SeqType::Acceleration || r.type == SeqType::DriveTrain;
        // A link that is no whole record number of the table is not followed.
        if (driving && v[7] >= 0.0 && v[7] <= kOldPhaseRecords - 1 && v[7] == std::floor(v[7])) {
            // The first six values of the linked record go to 10 to 15 of the driving one. Value 7
            // is used as the record number here and only then replaced by the linked type, so the
            // two steps cannot be swapped.
            const OldRecord linked = ReadOldRecord(g_OldPhaseTable[static_cast<int>(v[7])]);
            std::copy(linked.rect.values, linked.rect.values + 6, v + 10);
            if (linked.type == SeqType::Steering || linked.type == SeqType::LaneChange) v[7] = linked.type;
        }
        CNewSeq50 phase;
        phase.RSeq2NewSeq50(r.rect);
        g_Cars[car].AddSequence(1000, phase);
    }
    // Runs after the whole table has been turned into phases. The table is cleared last because
    // links may point to records anywhere in it.
    for (int c = 0; c < cars; ++c) g_Cars[c].ConvertOldSeqs2New();
    ClearOldPhaseTable();
}
