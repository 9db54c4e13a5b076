/*
 * Holds the fixed tables behind the frame's command bars: which bars exist and where they lie,
 * which commands their buttons carry, and the shortcuts and tooltip texts of commands. A bar's row
 * in FrameBarTable names a toolbar resource, and ToolbarControls turns that resource's list of
 * command ids into controls, adding combos, a slider and an edit field to some bars. The tables
 * that do not depend on an argument are built once, at first use, and then shared.
 */
#include "program/windows/frame/ui/FrameBarTable.h"

namespace {

// Each row is a resource number and its command ids in order, where 0 stands for a gap between
// groups. Resource numbers and command ids are separate: command 128 in resource 286 has nothing
// to do with resource 128.
const std::vector<ToolbarResource>& Resources()
{
    static const std::vector<ToolbarResource> table = {
        {128, {32858, 32853, 7003, 375,  328,   388, 0,   32796, 32797, 0, 480, 8110, 0,   7007, 7008, 0,
               303,   304,   6900, 6901, 32773, 459, 305, 0,     109,   0, 312, 531,  309, 0,    57666}},
        {259, {32858, 32853, 328, 388, 0,   32796, 32797, 0,   375, 7003, 0,    109, 32832, 6001, 0,
               7007,  7008,  0,   303, 304, 0,     32773, 460, 459, 6900, 1458, 0,   312,   531,  309}},
        {141,
         {32849, 32793, 32792, 32791, 32788, 32789, 32790, 32794, 32848, 0, 32807, 0, 32803, 0, 7176, 7177, 7182,
          7183}},
        {535, {7240, 7241, 0, 7256, 7250, 7251, 7252, 7253, 7254, 7255, 7220, 7207, 7257, 7324, 7326}},
        {536, {7205, 7263, 7122, 0, 7210, 7225, 7212, 7213, 0, 7262, 0, 7223, 7203}},
        {532, {7264, 7301, 7302, 7303, 0, 7304, 7305, 7306, 7309, 7310, 0, 7313, 7314, 7317}},
        {533, {7380, 7204, 7201, 7202, 7181, 7208, 0, 7258, 7259, 0, 7265, 7266, 0, 7327}},
        {419, {7268, 7260, 7209, 7308, 0, 7261, 7307}},
        {534, {7403, 7404, 7409, 7413, 0, 7405, 7407, 7412, 0, 7410, 7411, 7408, 7406, 0, 7414, 7402}},
        {286, {460, 128, 7099, 7100, 0, 7101, 7102, 7103, 7104, 7105, 7106, 7107, 0, 302, 7118}},
        {425, {7461, 7460, 7464, 0, 7462, 7463}},
        {351, {7188, 7189, 32859, 32860}},
        {352, {7190, 7191, 32861, 32862, 32852}},
        {353, {7194, 7195, 32863}},
    };
    return table;
}

ui::CommandBarControl Control(int id, ui::BarControlType type, bool beginGroup)
{
    ui::CommandBarControl c;
    c.id = id;
    c.type = type;
    c.beginGroup = beginGroup;
    return c;
}

} // namespace

// The pointer leads into the static table and stays valid while the program runs. Unknown numbers
// give null, among them the 0 that the dialog bars and the input bar have as their resource.
const ToolbarResource* FindToolbarResource(int number)
{
    for (const ToolbarResource& r : Resources())
        if (r.number == number) return &r;
    return nullptr;
}

// Built anew at each call because the first row depends on the argument: any version other than 0
// takes resource 259, and 0 takes 128. Rows of kind Toolbar name a resource and end in 0, while
// the other kinds have resource 0 and end in the id of their bar.
std::vector<FrameBarSpec> FrameBarTable(int ferrovanVersion)
{
    using P = ui::BarPosition;
    using K = FrameBarKind;
    return {
        {188, 0, P::Top, 0, ferrovanVersion != 0 ? 259 : 128, K::Toolbar, 0},
        {189, 0, P::Top, 0, 141, K::Toolbar, 0},
        {204, 1, P::Left, 0, 535, K::Toolbar, 0},
        {204, 2, P::Left, 1, 536, K::Toolbar, 0},
        {1073, 1, P::Right, 0, 532, K::Toolbar, 0},
        {1073, 2, P::Right, 1, 533, K::Toolbar, 0},
        {730, 0, P::Top, 1, 419, K::Toolbar, 0},
        {458, 0, P::Top, 1, 534, K::Toolbar, 0},
        {205, 0, P::Top, 1, 286, K::Toolbar, 0},
        {40510, 0, P::Top, 1, 425, K::Toolbar, 0},
        {206, 0, P::Top, 2, 351, K::Toolbar, 0},
        {207, 0, P::Top, 2, 352, K::Toolbar, 0},
        {208, 0, P::Top, 2, 353, K::Toolbar, 0},
        {5105, 0, P::Left, 2, 0, K::DialogBar, kKinematicsBarId},
        {5119, 0, P::Left, 2, 0, K::DialogBar, kExplorerBarId},
        {5410, 0, P::Bottom, 0, 0, K::InputBar, kInputBarId},
    };
}

std::vector<ui::CommandBarControl> ToolbarControls(int resource)
{
    std::vector<ui::CommandBarControl> controls;
    const ToolbarResource* r = FindToolbarResource(resource);
    if (!r) return controls;
    // A 0 makes no control but sets the group flag on the next button: 7240, 7241, 0, 7256 gives
    // three buttons, the third starting a group. Several zeros in a row would count as one, and
    // one at the end has no effect.
    bool group = false;
    for (int id : r->buttons) {
        if (id == 0) {
            group = true;
            continue;
        }
        controls.push_back(Control(id, ui::BarControlType::Button, group));
        group = false;
    }
    using T = ui::BarControlType;
    if (resource == 141) {
        for (ui::CommandBarControl& c : controls) {
            // Separates this button from the combo that is put in front of it below.
            if (c.id == 32849) c.beginGroup = true;
            // Hidden buttons stay in the list, so they still count as positions and can be shown
            // later.
            if (c.id == 7176 || c.id == 7177) c.visible = false;
        }
        controls.insert(controls.begin(), Control(kSaveInterCombo, T::Combo, true));
        // The offsets count from the list as it stands after the combo went in: combo at 0, 32849
        // at 1, up to 32848 at 9. The slider at 10 and the edit field at 11 thus land between
        // 32848 and 32807. Adding or removing a button among the first nine moves them, so the
        // offsets must change with the table.
        controls.insert(controls.begin() + 10, Control(kTimeSlider, T::Slider, true));
        controls.insert(controls.begin() + 11, Control(kTimeEdit, T::Edit, true));
    } else if (resource == 419) {
        controls.push_back(Control(kLayerCombo, T::Combo, true));
    } else if (resource == 353) {
        controls.push_back(Control(kCarCombo, T::Combo, false));
    }
    return controls;
}

const std::vector<FrameAccelerator>& FrameAccelerators()
{
    using A = FrameAccelerator;
    // Counts on the codes of the function keys being consecutive: F(1) is kKeyF1 and F(9) is
    // kKeyF1 + 8.
    const auto F = [](int n) { return kKeyF1 + n - 1; };
    // Modifier, key and command; 0 as the modifier means the key alone. The same key may appear
    // again with another modifier, as F9 gives 530 and Shift with F9 gives 1505.
    static const std::vector<FrameAccelerator> table = {
        {A::Ctrl, 'P', 32797}, {0, F(9), 530},       {A::Ctrl, 'C', 480},    {A::Ctrl, 'A', 7200},
        {0, kKeyDelete, 7300}, {0, F(2), 300},       {A::Shift, F(9), 1505}, {0, F(12), 346},
        {0, F(1), 306},        {0, F(3), 6902},      {0, F(10), 7029},       {0, F(8), 106},
        {A::Shift, F(2), 110}, {0, F(7), 150},       {0, F(5), 308},         {0, F(6), 347},
        {A::Shift, F(6), 386}, {0, F(4), 342},       {A::Ctrl, 'O', 32853},  {A::Ctrl, 'S', 32858},
        {A::Ctrl, 'D', 7328},  {A::Ctrl, 'F', 7401},
    };
    return table;
}

// Pairs a command id with the number of its text. The two columns are different kinds of number:
// 57609 is a command with text 1058, and also the text of command 32796. Several commands may
// share a text, as 7188, 7190 and 7194 share 1086.
const std::vector<std::pair<int, uint32_t>>& FrameTooltipTexts()
{
    static const std::vector<std::pair<int, uint32_t>> table = {
        {32858, 1048}, {32853, 1049}, {7003, 1056},   {375, 1057},    {328, 1050},    {388, 1051},   {57609, 1058},
        {32771, 1053}, {32772, 1052}, {303, 1054},    {304, 1055},    {109, 1059},    {32773, 1060}, {460, 1063},
        {459, 1062},   {6901, 6901},  {6900, 6900},   {6902, 6902},   {1458, 1073},   {312, 1065},   {531, 1066},
        {309, 1068},   {57664, 1074}, {57666, 17001}, {7007, 57643},  {7008, 57644},  {32832, 3233}, {6001, 3234},
        {305, 50392},  {480, 625},    {8110, 626},    {32796, 57609}, {32797, 57607}, {32793, 1076}, {32792, 1077},
        {32791, 1078}, {32788, 1079}, {32789, 1080},  {32790, 1081},  {32794, 1082},  {32807, 1084}, {7182, 2204},
        {7183, 344},   {32803, 1085}, {32849, 654},   {32848, 653},   {4000, 1088},   {4002, 1083},  {7188, 1086},
        {7189, 1087},  {32859, 721},  {32860, 730},   {7190, 1086},   {7191, 1087},   {32861, 721},  {32862, 730},
        {32852, 156},  {7194, 1086},  {7195, 1087},   {32863, 721},   {7103, 149},    {7104, 150},   {7101, 147},
        {7102, 148},   {7105, 151},   {7106, 152},    {7099, 734},    {7100, 735},    {302, 40118},  {128, 40473},
        {7107, 209},   {7118, 369},   {7240, 720},    {7241, 721},    {7256, 722},    {7250, 723},   {7251, 724},
        {7252, 725},   {7253, 728},   {7254, 727},    {7255, 726},    {7220, 42662},  {7207, 729},   {7257, 766},
        {7324, 768},   {7326, 769},   {7205, 736},    {7263, 737},    {7122, 378},    {7210, 445},   {7212, 446},
        {7213, 42673}, {7262, 744},   {7223, 749},    {7203, 750},    {7264, 739},    {7301, 738},   {7302, 757},
        {7303, 758},   {7304, 759},   {7305, 760},    {7306, 761},    {7309, 762},    {7310, 763},   {7313, 764},
        {7314, 765},   {7317, 5480},  {7258, 734},    {7259, 735},    {7265, 732},    {7266, 733},   {7380, 741},
        {7204, 748},   {7201, 747},   {7202, 746},    {7181, 444},    {7208, 751},    {7327, 767},   {7268, 730},
        {7260, 731},   {7209, 742},   {7308, 42627},  {7261, 743},    {7307, 42600},  {4005, 41060}, {7403, 770},
        {7404, 771},   {7409, 772},   {7413, 773},    {7405, 774},    {7407, 775},    {7412, 776},   {7410, 777},
        {7411, 778},   {7408, 779},   {7406, 780},    {7414, 781},    {7402, 782},    {7460, 56747}, {7461, 56746},
        {7462, 358},   {7463, 359},   {7464, 366},
    };
    return table;
}

// Searches from the start and takes the first match. The result 0 means that the command has no
// text, as for 7176, and callers must not take it for a text number.
uint32_t ToolCaptionText(int command)
{
    for (const auto& [id, text] : FrameTooltipTexts())
        if (id == command) return text;
    return 0;
}
