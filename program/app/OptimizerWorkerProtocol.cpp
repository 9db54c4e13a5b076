/*
 * Turns the messages between the optimiser's pool and its worker processes into bytes and back,
 * and packs the program-wide values and optimiser settings of a search into one session record.
 * Fields carry no names or type marks, so a reader must take them in exactly the order they were
 * written. Each message opens with its kind: the pool sends Setup, waits for Ready, then sends
 * Jobs and takes their Answers. A failed read leaves the Reader failed for good, so decoders can
 * read on and check once at the end.
 */
#include "program/app/OptimizerWorkerProtocol.h"

#include "program/model/collision/ImpactModel.h"
#include "program/model/collision/ImpactSequence.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/KinPathBackwardsParams.h"
#include "program/model/collision/RurovForwards.h"
#include "program/model/collision/WizardPages.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/core/RasterImages.h"
#include "program/model/manoeuvres/BrakeForcesLevels.h"
#include "program/model/manoeuvres/FrictionPhases.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/CarContactMesh.h"
#include "program/model/vehicle/CarWindParams.h"
#include "program/model/vehicle/DataSet.h"
#include "program/model/vehicle/ForwardRun.h"

#include <sys/socket.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

namespace optimizer_worker {

namespace {

// Written low byte first, so the record starts with the bytes 4f 50 54 31. ApplySession refuses a
// record that starts otherwise before it reads further.
constexpr uint32_t kSessionMagic = 0x3154504fu; // "OPT1"

class Writer {
public:
    void U32(uint32_t v)
    {
        // The value 258 becomes the bytes 02 01 00 00, whatever the processor's own byte order.
        for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F64(double v)
    {
        // The bit pattern travels, not a printed form, so a double comes back exactly, with
        // infinities and the sign of zero kept.
        const uint64_t bits = std::bit_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i) m_bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
    }
    void V3(const Tensa::Vector3d& v)
    {
        F64(v.x);
        F64(v.y);
        F64(v.z);
    }
    // The length goes ahead because the text has no end mark: "ab" becomes 02 00 00 00 61 62. The
    // length field has 32 bits, so the text must be shorter than 4 GiB.
    void Text(std::string_view text)
    {
        U32(static_cast<uint32_t>(text.size()));
        m_bytes.append(text);
    }
    std::string Take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

// Takes fields from the front of a byte view that it does not own, so the bytes must outlive the
// reader. m_at never passes the end, which keeps the subtraction in each length check from
// wrapping round.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
    bool U32(uint32_t& v)
    {
        if (m_bytes.size() - m_at < 4) return Fail();
        v = 0;
        // The step through unsigned char stops sign extension: where char is signed, byte 0x80
        // would otherwise become 0xffffff80 and set every higher bit of v.
        for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<unsigned char>(m_bytes[m_at + i])} << (8 * i);
        m_at += 4;
        return true;
    }
    bool I32(int32_t& v)
    {
        uint32_t u = 0;
        if (!U32(u)) return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool F64(double& v)
    {
        if (m_bytes.size() - m_at < 8) return Fail();
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= uint64_t{static_cast<unsigned char>(m_bytes[m_at + i])} << (8 * i);
        m_at += 8;
        v = std::bit_cast<double>(bits);
        return true;
    }
    bool V3(Tensa::Vector3d& v) { return F64(v.x) && F64(v.y) && F64(v.z); }
    bool Text(std::string& text)
    {
        uint32_t n = 0;
        if (!U32(n)) return false;
        // Compared with the bytes left rather than added to m_at, so a length such as 0xffffffff
        // is refused before anything is copied.
        if (n > m_bytes.size() - m_at) return Fail();
        text.assign(m_bytes.substr(m_at, n));
        m_at += n;
        return true;
    }
    // Every byte taken, nothing failed.
    bool Whole() const { return m_ok && m_at == m_bytes.size(); }
    bool Ok() const { return m_ok; }

private:
    // Moving to the end leaves no bytes for later reads, which makes the failure stick. m_ok is
    // needed beside it, because the position alone would look the same as a record read to its
    // end.
    bool Fail()
    {
        m_ok = false;
        m_at = m_bytes.size();
        return false;
    }
    std::string_view m_bytes;
    size_t m_at = 0;
    bool m_ok = true;
};

void WriteSet(Writer& w, const COptParamSet& set)
{
    for (const double v : set.dSpeed) w.F64(v);
    w.V3(set.ImpactPoint);
    w.F64(set.dContactAngle);
    for (const double v : set.dHeading) w.F64(v);
    for (const Tensa::Vector3d& v : set.Position) w.V3(v);
    w.F64(set.dRestitution);
    w.F64(set.dFriction);
}

// Must take the fields in the order of WriteSet. The results in between can be dropped: after a
// failed read the last F64 fails as well, so its result stands for the whole set. On failure the
// set may be partly filled.
bool ReadSet(Reader& r, COptParamSet& set)
{
    for (double& v : set.dSpeed) r.F64(v);
    r.V3(set.ImpactPoint);
    r.F64(set.dContactAngle);
    for (double& v : set.dHeading) r.F64(v);
    for (Tensa::Vector3d& v : set.Position) r.V3(v);
    r.F64(set.dRestitution);
    return r.F64(set.dFriction);
}

// Takes the leading kind and leaves the reader at the first field of the body. False for a message
// of another kind, so a decoder cannot read one body as another.
bool Begin(Reader& r, MessageKind kind)
{
    uint32_t k = 0;
    return r.U32(k) && k == static_cast<uint32_t>(kind);
}

// The program-wide values a run reads, in one fixed order.
enum class Kind { I16, I32, Int, F64, V3, V2 };
// One variable or array of the program, known by address only. Through void* the compiler cannot
// check kind against the variable's type, so the two must be kept matched by hand: a 16-bit
// variable listed as I32 would be read and written two bytes past its end. count is the number of
// elements.
struct Slot {
    Kind kind;
    void* at;
    size_t count;
};

// Holds addresses, not values, so the table is built once at the first call and each later walk
// sees the variables as they stand then. WriteValues, ReadValues and TakeValues all follow it, so
// the writing and the reading process must have the same rows in the same order.
const std::vector<Slot>& ProgramValues()
{
    static const std::vector<Slot> slots = {
        {Kind::I32, &g_AnimFps, 1},
        {Kind::I32, &g_AnimHeight, 1},
        {Kind::I32, &g_AnimWidth, 1},
        {Kind::F64, &g_BrakeDlgMeanAcc, 1},
        {Kind::I32, &g_BrakeDlgPedalPos, 1},
        {Kind::F64, &g_BrakeDlgRequest, 1},
        {Kind::F64, &g_CoeffFriction, 1},
        {Kind::F64, &g_CoeffRest, 1},
        {Kind::V2, &g_ContactPlaneDir, 1},
        {Kind::F64, &g_ContactPlanePsi, 1},
        {Kind::I16, &g_CurRurovNo, 1},
        {Kind::F64, &g_Deformation1, 1},
        {Kind::F64, &g_Deformation2, 1},
        {Kind::F64, &g_DeformationEnergy, 1},
        {Kind::F64, &g_DeltaV1, 1},
        {Kind::F64, &g_DeltaV2, 1},
        {Kind::F64, &g_EES1, 1},
        {Kind::F64, &g_EES2, 1},
        {Kind::F64, &g_EESInput1, 1},
        {Kind::F64, &g_EESInput2, 1},
        {Kind::I32, &g_EndSim, 1},
        {Kind::F64, &g_Ft2m, 1},
        {Kind::F64, &g_Ftlb2Nm, 1},
        {Kind::F64, g_ImpactImpulse, 3},
        {Kind::V3, &g_ImpactPoint, 1},
        {Kind::F64, &g_In2m, 1},
        {Kind::I16, &g_LastCalcRurovNo, 1},
        {Kind::I16, &g_LastRurovNo, 1},
        {Kind::F64, &g_Lb2kg, 1},
        {Kind::F64, &g_Lbf2N, 1},
        {Kind::F64, &g_Lbpin2Npm, 1},
        {Kind::I32, &g_LinBrakeLag, 1},
        {Kind::F64, &g_Mps2Vel, 1},
        {Kind::F64, &g_N2Lbf, 1},
        {Kind::I32, &g_NewImpactCalculated, 1},
        {Kind::F64, &g_Nm2Ftlb, 1},
        {Kind::F64, &g_Npm2Lbpin, 1},
        {Kind::F64, g_PostImpactAVel1, 3},
        {Kind::F64, g_PostImpactAVel2, 3},
        {Kind::F64, &g_PostImpactSpeed1, 1},
        {Kind::F64, &g_PostImpactSpeed2, 1},
        {Kind::F64, g_PostImpactVel1, 3},
        {Kind::F64, g_PostImpactVel2, 3},
        {Kind::F64, &g_PreImpactSpeed1, 1},
        {Kind::F64, &g_PreImpactSpeed2, 1},
        {Kind::F64, g_PreImpactVel1, 3},
        {Kind::F64, g_PreImpactVel2, 3},
        {Kind::I32, &g_RurovCar1, 1},
        {Kind::I32, &g_RurovCar2, 1},
        {Kind::F64, &g_RurovDuration, 1},
        {Kind::I32, &g_SaveInter, 1},
        {Kind::F64, &g_SecCollK, 1},
        {Kind::F64, &g_SecCollVSep, 1},
        {Kind::Int, g_SeqDlgCar, 12},
        {Kind::F64, &g_Slug2kg, 1},
        {Kind::F64, &g_TMax, 1},
        {Kind::F64, &g_Vel2Mps, 1},
        {Kind::F64, &g_WetFrictionDecel20, 1},
        {Kind::F64, &g_WetFrictionDecel80, 1},
        {Kind::I32, &g_bAirDrag, 1},
        {Kind::I32, &g_bAutoSecondaryCollisions, 1},
        {Kind::I32, &g_bBitmapsChanged, 1},
        {Kind::I32, g_bCarChanged, 32},
        {Kind::I32, &g_bCarDragPending, 1},
        {Kind::I32, &g_bCarMoved, 1},
        {Kind::I32, &g_bClipCol, 1},
        {Kind::I32, &g_bCollisionDetection, 1},
        {Kind::I32, &g_bCollisionFound, 1},
        {Kind::I32, &g_bContactEvenStep, 1},
        {Kind::I32, &g_bDataModified, 1},
        {Kind::I16, &g_bDefaultBodyStyle, 1},
        {Kind::I32, &g_bDiagramGrid, 1},
        {Kind::I32, &g_bEditFollowPath, 1},
        {Kind::I32, &g_bFrictionPolyMode, 1},
        {Kind::I32, &g_bImpactDlgFromSim, 1},
        {Kind::I32, &g_bImpactDrag, 1},
        {Kind::I32, &g_bKeepBackwardResults, 1},
        {Kind::I32, &g_bKeepForwardResults, 1},
        {Kind::I32, &g_bMeshContact, 1},
        {Kind::I32, &g_bModified, 1},
        {Kind::I16, &g_bPhaseBoundary, 1},
        {Kind::I32, &g_bRasterImagesChanged, 1},
        {Kind::I32, &g_bRolloverContact, 1},
        {Kind::I32, &g_bRurovDetectTrailer, 1},
        {Kind::I16, &g_bRurovFwdDlgOpen, 1},
        {Kind::I32, &g_bRurovToolActive, 1},
        {Kind::I32, &g_bSaveEveryStep, 1},
        {Kind::I32, &g_bSecCollAsPrimary, 1},
        {Kind::I32, &g_bSecCollUseK, 1},
        {Kind::I32, &g_bShowEllipsoids, 1},
        {Kind::I32, &g_bShowSimProgress, 1},
        {Kind::I32, &g_bSilentRun, 1},
        {Kind::I32, &g_bSimStarted, 1},
        {Kind::I32, &g_bSimStopCriterion, 1},
        {Kind::I32, &g_bSlopePolyMode, 1},
        {Kind::I32, &g_bUndoOn, 1},
        {Kind::F64, &g_dBmpZoom, 1},
        {Kind::F64, &g_dCurTimeStep, 1},
        {Kind::F64, &g_dDefMue, 1},
        {Kind::F64, &g_dDefReakt, 1},
        {Kind::F64, &g_dDefSchwellen, 1},
        {Kind::F64, &g_dFzMaxFactor, 1},
        {Kind::F64, &g_dIntegrStep, 1},
        {Kind::F64, &g_dMabaMaxDisp, 1},
        {Kind::F64, &g_dMaxSimTime, 1},
        {Kind::F64, &g_dPenetrationDepth, 1},
        {Kind::F64, &g_dRurovIntegrStep, 1},
        {Kind::F64, &g_dSimDirection, 1},
        {Kind::F64, &g_dSyncOffset, 1},
        {Kind::F64, &g_dSyncTimeShift, 1},
        {Kind::F64, &g_dTimeStep, 1},
        {Kind::F64, &g_dWindTEnd, 1},
        {Kind::F64, &g_dWindTStart, 1},
        {Kind::F64, &g_kg2Lb, 1},
        {Kind::F64, &g_kg2Slug, 1},
        {Kind::F64, &g_m2Ft, 1},
        {Kind::F64, &g_m2In, 1},
        {Kind::I32, &g_nLastDetectResult, 1},
        {Kind::I32, &g_nLastSimRunKind, 1},
        {Kind::I32, &g_nMBPickState, 1},
        {Kind::I32, &g_nMabaMode, 1},
        {Kind::I32, &g_nMessageLevel, 1},
        {Kind::I32, &g_nRefreshSteps, 1},
        {Kind::I32, &g_nSimModel, 1},
        {Kind::I32, &g_nWheelForceFlags, 1},
        {Kind::I32, &g_nWizardPages, 1},
        {Kind::V3, &g_vWindVel, 1},
    };
    return slots;
}

// Puts the slot count ahead, then the elements with no mark of their kind. 16-bit values go out as
// four bytes and are narrowed back in TakeValues without loss; a V3 takes 24 bytes and a V2 16.
void WriteValues(Writer& w)
{
    const std::vector<Slot>& slots = ProgramValues();
    w.U32(static_cast<uint32_t>(slots.size()));
    for (const Slot& s : slots) {
        for (size_t i = 0; i < s.count; ++i) {
            switch (s.kind) {
            case Kind::I16: w.I32(static_cast<int16_t*>(s.at)[i]); break;
            case Kind::I32: w.I32(static_cast<int32_t*>(s.at)[i]); break;
            case Kind::Int: w.I32(static_cast<int*>(s.at)[i]); break;
            case Kind::F64: w.F64(static_cast<double*>(s.at)[i]); break;
            case Kind::V3: w.V3(static_cast<Tensa::Vector3d*>(s.at)[i]); break;
            case Kind::V2:
                w.F64(static_cast<Tensa::Vector2d*>(s.at)[i].x);
                w.F64(static_cast<Tensa::Vector2d*>(s.at)[i].y);
                break;
            }
        }
    }
}

// Read into a buffer first: a record cut short changes nothing.
struct ValueBuffer {
    // Integer kinds and double kinds are kept apart, each in the table's order. The table begins
    // with three I32, an F64 and an I32, so these land in ints[0] to ints[2], reals[0] and
    // ints[3].
    std::vector<int32_t> ints;
    std::vector<double> reals;
};

bool ReadValues(Reader& r, ValueBuffer& buffer)
{
    const std::vector<Slot>& slots = ProgramValues();
    uint32_t n = 0;
    if (!r.U32(n) || n != slots.size()) return false;
    for (const Slot& s : slots) {
        for (size_t i = 0; i < s.count; ++i) {
            int32_t iv = 0;
            double dv = 0;
            switch (s.kind) {
            case Kind::I16:
            case Kind::I32:
            case Kind::Int:
                r.I32(iv);
                buffer.ints.push_back(iv);
                break;
            case Kind::F64: r.F64(dv), buffer.reals.push_back(dv); break;
            case Kind::V3:
                for (int k = 0; k < 3; ++k) r.F64(dv), buffer.reals.push_back(dv);
                break;
            case Kind::V2:
                for (int k = 0; k < 2; ++k) r.F64(dv), buffer.reals.push_back(dv);
                break;
            }
        }
    }
    return r.Ok();
}

// Needs a buffer that ReadValues accepted: ints and reals are indexed without a check, and the two
// running indexes fit only when the slots are walked in the same order. It overwrites the
// program's variables at once, so ApplySession calls it after the whole record has been read.
void TakeValues(const ValueBuffer& buffer)
{
    size_t ni = 0, nr = 0;
    for (const Slot& s : ProgramValues()) {
        for (size_t i = 0; i < s.count; ++i) {
            switch (s.kind) {
            case Kind::I16: static_cast<int16_t*>(s.at)[i] = static_cast<int16_t>(buffer.ints[ni++]); break;
            case Kind::I32: static_cast<int32_t*>(s.at)[i] = buffer.ints[ni++]; break;
            case Kind::Int: static_cast<int*>(s.at)[i] = buffer.ints[ni++]; break;
            case Kind::F64: static_cast<double*>(s.at)[i] = buffer.reals[nr++]; break;
            case Kind::V3: {
                Tensa::Vector3d& v = static_cast<Tensa::Vector3d*>(s.at)[i];
                v.x = buffer.reals[nr++];
                v.y = buffer.reals[nr++];
                v.z = buffer.reals[nr++];
                break;
            }
            case Kind::V2: {
                Tensa::Vector2d& v = static_cast<Tensa::Vector2d*>(s.at)[i];
                v.x = buffer.reals[nr++];
                v.y = buffer.reals[nr++];
                break;
            }
            }
        }
    }
}

// The optimiser's settings a trial reads, in one fixed order; the same walk
// writes and reads them.
template <class Io, class Opt>
bool WalkOptimizer(Io& io, Opt& o)
{
    // The same lines take a const COptimizer with ConstWriter and the Settings copy with
    // IntReader. A member added here must also be added to Settings and copied at the end of
    // ApplySession, or its value does not reach the optimiser.
    for (int i = 0; i < kOptCars; ++i) {
        io.F64(o.m_dRestDistWeight[i]);
        io.F64(o.m_dRestAngleWeight[i]);
        for (int k = 0; k < kOptInterTargets; ++k) {
            io.F64(o.m_dInterDistWeight[i][k]);
            io.F64(o.m_dInterAngleWeight[i][k]);
            io.I32(o.m_nInterAngleFlags[i][k]);
        }
        io.F64(o.m_dEESWeight[i]);
        io.F64(o.m_dVMin[i]);
        io.F64(o.m_dVMax[i]);
        io.F64(o.m_dEESTarget[i]);
        io.V3(o.m_StartPos[i]);
        io.I32(o.m_nRestAngleFlags[i]);
    }
    io.I32(o.m_nMethod);
    io.I32(o.m_bVarySpeeds);
    io.I32(o.m_bVaryImpactXY);
    io.I32(o.m_bVaryImpactZ);
    io.I32(o.m_bVaryContactAngle);
    io.I32(o.m_bVaryHeadings);
    io.I32(o.m_bVaryPositions);
    io.I32(o.m_bVaryRestitution);
    io.I32(o.m_bVaryFriction);
    io.I32(o.m_nCar1);
    io.I32(o.m_nCar2);
    io.I32(o.m_bPairFound);
    io.I32(o.m_bShowSingleResults);
    return io.I32(o.g_bNoScreenUpdate);
}

// Writes through the same calls the reader makes.
struct ConstWriter {
    Writer& w;
    bool F64(double v) { return w.F64(v), true; }
    bool I32(int v) { return w.I32(v), true; }
    bool V3(const Tensa::Vector3d& v) { return w.V3(v), true; }
};

// Stands between the int members of Settings and Reader, which takes int32_t. The value passes
// through x, so int and int32_t need not be one type; a failed read stores 0.
struct IntReader {
    Reader& r;
    bool F64(double& v) { return r.F64(v); }
    bool I32(int& v)
    {
        int32_t x = 0;
        const bool ok = r.I32(x);
        v = x;
        return ok;
    }
    bool V3(Tensa::Vector3d& v) { return r.V3(v); }
};

} // namespace

// True only when the whole message went out in one call. A rest sent separately would arrive as a
// message of its own on the pool's SOCK_SEQPACKET sockets, so a short count is a failure and only
// an interrupted call is repeated.
bool SendMessage(int fd, std::string_view message)
{
    for (;;) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error return; without it SIGPIPE
        // would by default end this process when the other one has gone.
        const ssize_t n = ::send(fd, message.data(), message.size(), MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(message.size())) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

std::string EncodeSetup(const std::string& folder)
{
    Writer w;
    w.U32(static_cast<uint32_t>(MessageKind::Setup));
    w.Text(folder);
    return w.Take();
}

std::string EncodeReady(bool ok, const std::string& why)
{
    Writer w;
    w.U32(static_cast<uint32_t>(MessageKind::Ready));
    w.I32(ok ? 1 : 0);
    w.Text(why);
    return w.Take();
}

// Each start takes 96 bytes, four vectors of three doubles, and their count goes ahead. An answer
// carries an id too, which lets answers arrive in another order than the jobs went out.
std::string EncodeJob(const OptTrialJob& job)
{
    Writer w;
    w.U32(static_cast<uint32_t>(MessageKind::Job));
    w.U32(job.id);
    WriteSet(w, job.set);
    w.U32(static_cast<uint32_t>(job.starts.size()));
    for (const OptTrialStart& s : job.starts) {
        w.V3(s.pos);
        w.V3(s.vel);
        w.V3(s.phi);
        w.V3(s.avel);
    }
    return w.Take();
}

std::string EncodeAnswer(uint32_t id, double error)
{
    Writer w;
    w.U32(static_cast<uint32_t>(MessageKind::Answer));
    w.U32(id);
    w.F64(error);
    return w.Take();
}

// Looks at the first four bytes only; the body may still be refused by its decoder. The range is
// tested before the cast, so 0 or 5 gives nullopt.
std::optional<MessageKind> KindOf(std::string_view message)
{
    Reader r(message);
    uint32_t k = 0;
    if (!r.U32(k) || k < 1 || k > 4) return std::nullopt;
    return static_cast<MessageKind>(k);
}

std::optional<std::string> DecodeSetup(std::string_view message)
{
    Reader r(message);
    std::string folder;
    if (!Begin(r, MessageKind::Setup) || !r.Text(folder) || !r.Whole() || folder.empty()) return std::nullopt;
    return folder;
}

std::optional<std::pair<bool, std::string>> DecodeReady(std::string_view message)
{
    Reader r(message);
    int32_t ok = 0;
    std::string why;
    if (!Begin(r, MessageKind::Ready) || !r.I32(ok) || !r.Text(why) || !r.Whole()) return std::nullopt;
    return std::make_pair(ok != 0, why);
}

std::optional<OptTrialJob> DecodeJob(std::string_view message)
{
    Reader r(message);
    OptTrialJob job;
    uint32_t n = 0;
    // The count is tested before the resize, so a damaged message cannot ask for a huge
    // allocation. Fewer starts than kMaxCars are accepted, 0 included.
    if (!Begin(r, MessageKind::Job) || !r.U32(job.id) || !ReadSet(r, job.set) || !r.U32(n) ||
        n > static_cast<uint32_t>(kMaxCars))
        return std::nullopt;
    job.starts.resize(n);
    for (OptTrialStart& s : job.starts) {
        r.V3(s.pos);
        r.V3(s.vel);
        r.V3(s.phi);
        r.V3(s.avel);
    }
    if (!r.Whole()) return std::nullopt;
    return job;
}

std::optional<std::pair<uint32_t, double>> DecodeAnswer(std::string_view message)
{
    Reader r(message);
    uint32_t id = 0;
    double error = 0;
    if (!Begin(r, MessageKind::Answer) || !r.U32(id) || !r.F64(error) || !r.Whole()) return std::nullopt;
    return std::make_pair(id, error);
}

// The order is magic, values, settings, controller, and ApplySession reads the same way. Without a
// controller the record carries input mode 1 and the default separation speed, so it has the same
// length either way.
std::string EncodeSession(const COptimizer& optimizer)
{
    Writer w;
    w.U32(kSessionMagic);
    WriteValues(w);
    ConstWriter cw{w};
    WalkOptimizer(cw, optimizer);
    const CRurovForwardsDlg* controller = g_pRurovForwardsDlg;
    w.I32(controller ? 1 : 0);
    w.I32(controller && controller->IsVisible() ? 1 : 0);
    w.I32(controller ? controller->m_nInputMode : 1);
    w.F64(controller ? controller->m_dTargetSepSpeed : CRurovForwardsDlg::kDefaultTargetSepSpeed);
    return w.Take();
}

bool ApplySession(std::string_view record, COptimizer& optimizer)
{
    Reader r(record);
    uint32_t magic = 0;
    if (!r.U32(magic) || magic != kSessionMagic) return false;
    ValueBuffer values;
    if (!ReadValues(r, values)) return false;
    // The settings go into a copy first, taken over only when the whole record reads.
    struct Settings {
        // Names, element types and array sizes must match those of COptimizer: WalkOptimizer finds
        // the members by name, and the memcpy calls below copy as many bytes as the array here
        // has.
        double m_dRestDistWeight[kOptCars], m_dRestAngleWeight[kOptCars];
        double m_dInterDistWeight[kOptCars][kOptInterTargets], m_dInterAngleWeight[kOptCars][kOptInterTargets];
        int m_nInterAngleFlags[kOptCars][kOptInterTargets];
        double m_dEESWeight[kOptCars], m_dVMin[kOptCars], m_dVMax[kOptCars], m_dEESTarget[kOptCars];
        Tensa::Vector3d m_StartPos[kOptCars];
        int m_nRestAngleFlags[kOptCars];
        int m_nMethod, m_bVarySpeeds, m_bVaryImpactXY, m_bVaryImpactZ, m_bVaryContactAngle, m_bVaryHeadings,
            m_bVaryPositions, m_bVaryRestitution, m_bVaryFriction, m_nCar1, m_nCar2, m_bPairFound, m_bShowSingleResults,
            g_bNoScreenUpdate;
    } s{};
    IntReader ir{r};
    WalkOptimizer(ir, s);
    int32_t exists = 0, visible = 0, mode = 1;
    double sepSpeed = 0;
    r.I32(exists);
    r.I32(visible);
    r.I32(mode);
    r.F64(sepSpeed);
    // The one check for the settings and the four controller fields, whose single results were not
    // looked at. It stands before TakeValues, so a false return leaves the program's values and
    // the optimiser as they were.
    if (!r.Whole()) return false;

    TakeValues(values);
    std::memcpy(optimizer.m_dRestDistWeight, s.m_dRestDistWeight, sizeof s.m_dRestDistWeight);
    std::memcpy(optimizer.m_dRestAngleWeight, s.m_dRestAngleWeight, sizeof s.m_dRestAngleWeight);
    std::memcpy(optimizer.m_dInterDistWeight, s.m_dInterDistWeight, sizeof s.m_dInterDistWeight);
    std::memcpy(optimizer.m_dInterAngleWeight, s.m_dInterAngleWeight, sizeof s.m_dInterAngleWeight);
    std::memcpy(optimizer.m_nInterAngleFlags, s.m_nInterAngleFlags, sizeof s.m_nInterAngleFlags);
    std::memcpy(optimizer.m_dEESWeight, s.m_dEESWeight, sizeof s.m_dEESWeight);
    std::memcpy(optimizer.m_dVMin, s.m_dVMin, sizeof s.m_dVMin);
    std::memcpy(optimizer.m_dVMax, s.m_dVMax, sizeof s.m_dVMax);
    std::memcpy(optimizer.m_dEESTarget, s.m_dEESTarget, sizeof s.m_dEESTarget);
    for (int i = 0; i < kOptCars; ++i) optimizer.m_StartPos[i] = s.m_StartPos[i];
    std::memcpy(optimizer.m_nRestAngleFlags, s.m_nRestAngleFlags, sizeof s.m_nRestAngleFlags);
    optimizer.m_nMethod = s.m_nMethod;
    optimizer.m_bVarySpeeds = s.m_bVarySpeeds;
    optimizer.m_bVaryImpactXY = s.m_bVaryImpactXY;
    optimizer.m_bVaryImpactZ = s.m_bVaryImpactZ;
    optimizer.m_bVaryContactAngle = s.m_bVaryContactAngle;
    optimizer.m_bVaryHeadings = s.m_bVaryHeadings;
    optimizer.m_bVaryPositions = s.m_bVaryPositions;
    optimizer.m_bVaryRestitution = s.m_bVaryRestitution;
    optimizer.m_bVaryFriction = s.m_bVaryFriction;
    optimizer.m_nCar1 = s.m_nCar1;
    optimizer.m_nCar2 = s.m_nCar2;
    optimizer.m_bPairFound = s.m_bPairFound;
    optimizer.m_bShowSingleResults = s.m_bShowSingleResults;
    optimizer.g_bNoScreenUpdate = s.g_bNoScreenUpdate;
    // Whether there is a controller to set is decided by this process's own pointer. Without one,
    // mode, sepSpeed and visible are dropped and the call still succeeds.
    if (CRurovForwardsDlg* controller = g_pRurovForwardsDlg) {
        controller->m_nInputMode = mode;
        controller->m_dTargetSepSpeed = sepSpeed;
        controller->Show(visible != 0);
    }
    (void)exists;
    return true;
}

} // namespace optimizer_worker
