// The model file (".in", keyword text) and Gmsh meshes (MSH 2.2 ASCII).
#include "platform/elastra/FEError.h"
#include "platform/elastra/ModelSmp.h"
#include "platform/elastra/TextLines.h"
#include "platform/fw/TempFolder.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <set>

namespace run {

namespace {

// Reads models from keyword text and from Gmsh meshes, and writes the keyword text. Both readers
// fill a ModelSmp of their own through TextLines and Fields, then pass it to Take, which checks it
// and swaps its lists into the caller's model. SaveModel writes the fields in the order in which
// Read takes them, so a change to one needs the same change in the other. Numbers are written as
// the shortest text that still identifies the same double.
std::string Num(double v)
{
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

// A name stays on its line.
std::string OneLine(std::string s)
{
    // A line break inside a name would split its entry, and Read would take the rest for the next
    // entry or keyword.
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

} // namespace

// Reads into a model of its own and hands the whole over: a failed read changes nothing.
class ModelText {
public:
    static void Read(ModelSmp& into, const std::string& path);
    static void ReadGmsh(ModelSmp& into, const std::string& path);
    // Its failures name the file.
    static void Take(ModelSmp& into, ModelSmp& read, const std::string& path);
};

// CheckModel runs before anything in the target changes. The run state is cleared ahead of the
// swaps because its arrays are indexed by the old lists. Afterwards the old lists sit in the
// reader's local model and go away with it.
void ModelText::Take(ModelSmp& into, ModelSmp& read, const std::string& path)
{
    try {
        read.CheckModel();
    } catch (const FEError& e) {
        throw FEError("\"" + path + "\": " + e.what());
    }
    into.ClearRunState();
    into.m_Nodes.swap(read.m_Nodes);
    into.m_Elements.swap(read.m_Elements);
    into.m_Materials.swap(read.m_Materials);
    into.m_Constraints.swap(read.m_Constraints);
    into.m_Loads.swap(read.m_Loads);
    into.m_Trackers.swap(read.m_Trackers);
    into.m_Parts.swap(read.m_Parts);
    into.m_Controlset = read.m_Controlset;
}

// Takes the file in one pass: a keyword with its count, then that many entries. Sections may come
// in any order, because references between them are checked only in Take, when all are read.
// Anything after *END is not looked at.
void ModelText::Read(ModelSmp& into, const std::string& path)
{
    const std::string text = ReadWholeFile(path);
    TextLines lines(path, text);
    ModelSmp m(1, path);
    std::set<std::string> seen;
    bool ended = false;
    while (!lines.AtEnd() && !ended) {
        const std::string_view line = lines.Next();
        // Blank lines and comments are skipped here, between sections. The loops below take each
        // line they get as an entry.
        if (line.empty() || line.front() == '#') continue;
        Fields head(lines, line);
        const std::string key = head.Word();
        if (key.empty() || key.front() != '*') lines.Fail("a keyword is expected");
        // The sections append to their lists, so a second *NODES would add to the first instead of
        // replacing it.
        if (!seen.insert(key).second) lines.Fail("the keyword " + key + " appears twice");
        if (key == "*END") {
            head.End();
            ended = true;
            continue;
        }
        // Handled ahead of the count, because this keyword, like *END, stands alone on its line.
        if (key == "*CONTROL") {
            head.End();
            Fields f(lines, lines.Next());
            m.m_Controlset.m_dEndTime = f.Number();
            m.m_Controlset.m_dTimeStep = f.Number();
            m.m_Controlset.m_dOutputInterval = f.Number();
            m.m_Controlset.m_dStepFactor = f.Number();
            // Files written before the switch end the line here: results are stored.
            if (f.More()) {
                const int store = f.Int();
                if (store != 0 && store != 1) lines.Fail("the result switch is neither 0 nor 1");
                m.m_Controlset.m_bStoreResults = store == 1;
            }
            f.End();
            continue;
        }
        const size_t count = lines.CheckCount(head.Int());
        head.End();
        if (key == "*MATERIALS") {
            for (size_t i = 0; i < count; ++i) {
                Fields f(lines, lines.Next());
                auto mat = std::make_unique<Material>();
                mat->m_dYoung = f.Number();
                mat->m_dPoisson = f.Number();
                mat->m_dDensity = f.Number();
                // The name comes last so that it may contain spaces: it is whatever the numbers
                // have left.
                mat->m_strName = f.RestOfLine();
                m.m_Materials.push_back(std::move(mat));
            }
        } else if (key == "*CONSTRAINTS") {
            for (size_t i = 0; i < count; ++i) {
                Fields f(lines, lines.Next());
                auto c = std::make_unique<Constraint>();
                c->m_nFixed = f.Int();
                // The value is a set of direction bits, which the solver tests one by one; 0 fixes
                // nothing.
                if (c->m_nFixed < 0 || c->m_nFixed > 7) lines.Fail("a constraint fixes unknown directions");
                c->m_strName = f.RestOfLine();
                m.m_Constraints.push_back(std::move(c));
            }
        } else if (key == "*LOADS") {
            for (size_t i = 0; i < count; ++i) {
                Fields f(lines, lines.Next());
                auto l = std::make_unique<Load>();
                l->m_Force.x = f.Number();
                l->m_Force.y = f.Number();
                l->m_Force.z = f.Number();
                l->m_strName = f.RestOfLine();
                m.m_Loads.push_back(std::move(l));
            }
        } else if (key == "*PARTS") {
            for (size_t i = 0; i < count; ++i) {
                Fields f(lines, lines.Next());
                Part p;
                const int color = f.Int();
                // Tested while still signed, since a negative number would turn into a large
                // colour in the cast. Colours are decimal in the file: 0x4080FF stands as 4227327.
                if (color < 0 || color > 0xFFFFFF) lines.Fail("a colour is out of range");
                p.m_nColor = static_cast<uint32_t>(color);
                p.m_strName = f.RestOfLine();
                m.m_Parts.push_back(p);
            }
        } else if (key == "*NODES") {
            m.m_Nodes.reserve(count);
            for (size_t i = 0; i < count; ++i) {
                Fields f(lines, lines.Next());
                Node n;
                n.m_nId = f.Int();
                n.m_Pos.x = f.Number();
                n.m_Pos.y = f.Number();
                n.m_Pos.z = f.Number();
                n.m_dMass = f.Number();
                // This and the load are list indices, with -1 for none. Their range is left to
                // CheckModel, because *CONSTRAINTS and *LOADS may still follow.
                n.m_nConstraint = f.Int();
                n.m_nLoad = f.Int();
                f.End();
                m.m_Nodes.push_back(n);
            }
        } else if (key == "*ELEMENTS") {
            m.m_Elements.reserve(count);
            for (size_t i = 0; i < count; ++i) {
                Fields f(lines, lines.Next());
                Element e;
                e.m_nId = f.Int();
                e.m_nPart = f.Int();
                e.m_nMaterial = f.Int();
                e.m_dThickness = f.Number();
                e.m_dFriction = f.Number();
                e.m_dFactor = f.Number();
                e.m_nNodeCount = f.Int();
                // Must come before the loop, which uses this count to index m_Nodes; the same test
                // in CheckModel would be too late.
                if (e.m_nNodeCount != 3 && e.m_nNodeCount != 4) lines.Fail("an element has neither 3 nor 4 nodes");
                for (int k = 0; k < e.m_nNodeCount; ++k) e.m_Nodes[k] = f.Int();
                // An optional last word, which SaveModel writes for hidden elements only. Any
                // other word is refused rather than ignored.
                const std::string hidden = f.Word();
                if (hidden == "hidden")
                    e.m_bHidden = true;
                else if (!hidden.empty())
                    lines.Fail("the line holds more than expected");
                f.End();
                m.m_Elements.push_back(e);
            }
        } else if (key == "*TRACKERS") {
            for (size_t i = 0; i < count; ++i) {
                Fields f(lines, lines.Next());
                Tracker t;
                t.m_nNode = f.Int();
                const int q = f.Int();
                // Checked before the cast, so that m_Quantity holds only values that the
                // enumeration knows.
                if (q < 0 || q >= kTrackedQuantities) lines.Fail("a tracker names an unknown quantity");
                t.m_Quantity = static_cast<TrackedQuantity>(q);
                t.m_nComponent = f.Int();
                if (t.m_nComponent < 0 || t.m_nComponent > 3) lines.Fail("a tracker names an unknown component");
                t.m_strName = f.RestOfLine();
                m.m_Trackers.push_back(t);
            }
        } else {
            lines.Fail("the keyword " + key + " is unknown");
        }
    }
    // A file cut off between two sections would otherwise pass as a smaller model.
    if (!ended) lines.Fail("the file ends without *END");
    Take(into, m, path);
}

// The path is taken over only after the read has succeeded; a throw leaves the old model with its
// old path.
void ModelSmp::ReadModel(const std::string& path)
{
    ModelText::Read(*this, path);
    m_strPath = path;
}

// The whole text is put together in memory before the file is touched. Empty lists are written
// too, with a count of 0, which Read accepts as a section without entries.
void ModelSmp::SaveModel(const std::string& path) const
{
    std::string out = "# Colvex finite-element model: mm, ms, kg, kN\n*CONTROL\n";
    const Controlset& c = m_Controlset;
    out += Num(c.m_dEndTime) + " " + Num(c.m_dTimeStep) + " " + Num(c.m_dOutputInterval) + " " + Num(c.m_dStepFactor) +
           " " + (c.m_bStoreResults ? "1" : "0") + "\n";
    out += "*MATERIALS " + std::to_string(m_Materials.size()) + "\n";
    for (const auto& m : m_Materials)
        out +=
            Num(m->m_dYoung) + " " + Num(m->m_dPoisson) + " " + Num(m->m_dDensity) + " " + OneLine(m->m_strName) + "\n";
    out += "*CONSTRAINTS " + std::to_string(m_Constraints.size()) + "\n";
    for (const auto& k : m_Constraints) out += std::to_string(k->m_nFixed) + " " + OneLine(k->m_strName) + "\n";
    out += "*LOADS " + std::to_string(m_Loads.size()) + "\n";
    for (const auto& l : m_Loads)
        out +=
            Num(l->m_Force.x) + " " + Num(l->m_Force.y) + " " + Num(l->m_Force.z) + " " + OneLine(l->m_strName) + "\n";
    out += "*PARTS " + std::to_string(m_Parts.size()) + "\n";
    // Cut to 24 bits because Read refuses larger colours: 0xFF4080FF is written as 4227327.
    for (const Part& p : m_Parts) out += std::to_string(p.m_nColor & 0xFFFFFF) + " " + OneLine(p.m_strName) + "\n";
    out += "*NODES " + std::to_string(m_Nodes.size()) + "\n";
    for (const Node& n : m_Nodes)
        out += std::to_string(n.m_nId) + " " + Num(n.m_Pos.x) + " " + Num(n.m_Pos.y) + " " + Num(n.m_Pos.z) + " " +
               Num(n.m_dMass) + " " + std::to_string(n.m_nConstraint) + " " + std::to_string(n.m_nLoad) + "\n";
    out += "*ELEMENTS " + std::to_string(m_Elements.size()) + "\n";
    for (const Element& e : m_Elements) {
        out += std::to_string(e.m_nId) + " " + std::to_string(e.m_nPart) + " " + std::to_string(e.m_nMaterial) + " " +
               Num(e.m_dThickness) + " " + Num(e.m_dFriction) + " " + Num(e.m_dFactor) + " " +
               std::to_string(e.m_nNodeCount);
        // The count written just before tells Read how many node ids follow.
        for (int k = 0; k < e.m_nNodeCount; ++k) out += " " + std::to_string(e.m_Nodes[k]);
        out += e.m_bHidden ? " hidden\n" : "\n";
    }
    out += "*TRACKERS " + std::to_string(m_Trackers.size()) + "\n";
    for (const Tracker& t : m_Trackers)
        out += std::to_string(t.m_nNode) + " " + std::to_string(static_cast<int>(t.m_Quantity)) + " " +
               std::to_string(t.m_nComponent) + " " + OneLine(t.m_strName) + "\n";
    out += "*END\n";
    // A new file renamed over the old: a failed save leaves the old model file whole.
    fw::FileReplacer file{std::filesystem::path(path)};
    // Each call is made only if the one before it succeeded, so a failed write never reaches
    // Commit.
    if (!file.IsOpen() || !file.Write(out) || !file.Commit())
        throw FEError("The file \"" + path + "\" cannot be written.");
}

// The flags enforce the order format, nodes, elements. Only surface elements are kept, grouped
// into parts by their first tag. The file gives no thickness or material index, so elements keep
// the defaults of Element, and one material is added for them at the end.
void ModelText::ReadGmsh(ModelSmp& into, const std::string& path)
{
    const std::string text = ReadWholeFile(path);
    TextLines lines(path, text);
    ModelSmp m(1, path);
    bool haveFormat = false, haveNodes = false, haveElements = false;
    // Maps a tag to its part index, counted by first appearance: tags 7, 3, 7 give parts 0, 1, 0.
    std::map<int, int> partOfTag;
    // Lets a repeated or unknown node be refused while its line is being read, ahead of the same
    // checks in Take.
    std::set<int> nodeIds;
    while (!lines.AtEnd()) {
        Fields head(lines, lines.Next());
        const std::string section = head.Word();
        head.End();
        if (section.empty()) continue;
        if (section.front() != '$') lines.Fail("a section is expected");
        // "$Nodes" gives "$EndNodes".
        const std::string end = "$End" + section.substr(1);
        if (section == "$MeshFormat") {
            Fields f(lines, lines.Next());
            const double version = f.Number();
            const int type = f.Int();
            // The data size of the format line is read only to get past it.
            f.Int();
            f.End();
            // Versions from 2 up to, but without, 3 pass; file type 0 is the text form.
            if (version < 2 || version >= 3 || type != 0) lines.Fail("only MSH 2 text meshes can be read");
            haveFormat = true;
        } else if (section == "$Nodes") {
            if (!haveFormat || haveNodes) lines.Fail("the nodes are out of place");
            Fields c(lines, lines.Next());
            const size_t count = lines.CheckCount(c.Int());
            c.End();
            m.m_Nodes.reserve(count);
            for (size_t i = 0; i < count; ++i) {
                Fields f(lines, lines.Next());
                Node n;
                n.m_nId = f.Int();
                n.m_Pos.x = f.Number();
                n.m_Pos.y = f.Number();
                n.m_Pos.z = f.Number();
                f.End();
                if (!nodeIds.insert(n.m_nId).second) lines.Fail("a node number appears twice");
                m.m_Nodes.push_back(n);
            }
            haveNodes = true;
        } else if (section == "$Elements") {
            // The nodes must be known by now, because each corner is looked up in nodeIds as it is
            // read.
            if (!haveNodes || haveElements) lines.Fail("the elements are out of place");
            Fields c(lines, lines.Next());
            const size_t count = lines.CheckCount(c.Int());
            c.End();
            for (size_t i = 0; i < count; ++i) {
                Fields f(lines, lines.Next());
                Element e;
                e.m_nId = f.Int();
                const int type = f.Int();
                const int tags = f.Int();
                if (tags < 0 || tags > 64) lines.Fail("an element has too many tags");
                int physical = 0;
                for (int t = 0; t < tags; ++t) {
                    // The tags stand between the type and the node ids, so all are read to reach
                    // the nodes, though only the first is kept. An element without tags falls into
                    // group 0.
                    const int tag = f.Int();
                    if (t == 0) physical = tag;
                }
                // Triangles and quadrilaterals only; lines, points and solids are left out.
                if (type != 2 && type != 3) continue;
                // Gmsh numbers the three-node triangle 2 and the four-node quadrangle 3.
                e.m_nNodeCount = type == 2 ? 3 : 4;
                for (int k = 0; k < e.m_nNodeCount; ++k) {
                    e.m_Nodes[k] = f.Int();
                    if (!nodeIds.count(e.m_Nodes[k])) lines.Fail("an element names a node that does not exist");
                }
                f.End();
                // The size is taken before the insertion, so a new tag gets the next free index;
                // for a known tag emplace changes nothing and returns the entry it has.
                const auto part = partOfTag.emplace(physical, static_cast<int>(partOfTag.size()));
                e.m_nPart = part.first->second;
                m.m_Elements.push_back(e);
            }
            haveElements = true;
        } else {
            // Sections of no use here are passed over to their end.
            for (;;) {
                Fields f(lines, lines.Next());
                if (f.Word() == end) break;
            }
            // The end line has been consumed by the loop, so the shared check below would read one
            // line too many.
            continue;
        }
        // Closes the three sections read above. A count smaller than the number of entries shows
        // up here, as the next line is then not the end mark.
        Fields f(lines, lines.Next());
        if (f.Word() != end) lines.Fail(end + " is expected");
    }
    if (!haveNodes || !haveElements) lines.Fail("the mesh has no nodes or no elements");
    static const uint32_t palette[] = {0x4080FF, 0xFF8040, 0x40C040, 0xC040C0, 0xC0C040, 0x40C0C0};
    // The indices run from 0 without gaps, so the loop names every part. Colours repeat after six:
    // part 6 looks like part 0.
    m.m_Parts.resize(partOfTag.size());
    for (const auto& [tag, index] : partOfTag) {
        m.m_Parts[index].m_strName = "Group " + std::to_string(tag);
        m.m_Parts[index].m_nColor = palette[index % 6];
    }
    // Added after the elements but before Take, whose check wants each element's material index to
    // exist.
    auto steel = std::make_unique<Material>();
    steel->m_strName = "Steel";
    m.m_Materials.push_back(std::move(steel));
    Take(into, m, path);
}

// The model path comes from ModelFileForMesh instead of being the mesh's own path, and it is set
// only after a successful import.
void ModelSmp::ImportGmsh(const std::string& path)
{
    ModelText::ReadGmsh(*this, path);
    m_strPath = ModelFileForMesh(path);
}

} // namespace run
