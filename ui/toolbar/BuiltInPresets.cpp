/*
 * Holds the seven built-in presets as one table of normalised parameter values, one column per
 * preset. It turns a preset number into an ordered list of settings, which apply writes to the
 * state. Preset numbers start at 1, so preset id reads column id - 1. A cell holding keep leaves
 * that parameter out, so applying the preset leaves it where it is.
 */
#include "ui/toolbar/BuiltInPresets.h"

#include <algorithm>

namespace
{
    // Marks a value this preset does not set; it lies outside the normalised 0..1 range, so no
    // real value can be mistaken for it.
    constexpr float keep = -1.0f;

    struct Row
    {
        const char* id;
        float value[BuiltInPresets::count];
    };

    // Columns: Default, Warm, Warp, Break, Destroy, Thrash, Beat.
    const Row rows[] = {
        { "hp_parameter",            { 0.1f, 0.1f, 0.1f, 0.1f,  0.1f,  0.1f,  0.1f } },
        { "drive_parameter",         { 0.0f, 0.2f, 0.5f, 0.5f,  0.9f,  0.4f,  0.25f } },
        { "lfo1_switch",             { 0.0f, 1.0f, 1.0f, 1.0f,  1.0f,  1.0f,  1.0f } },
        { "lfo1",                    { 0.0f, 1.0f, 1.0f, 0.75f, 1.0f,  1.0f,  keep } },
        { "lfo1_sub",                { keep, keep, keep, keep,  keep,  keep,  0.25f } },
        { "lfo1_amount",             { 0.0f, 0.5f, 0.15f, 0.52f, 0.4f, 1.0f,  1.0f } },
        { "lfo1_type",               { 0.0f, 0.0f, 1.0f, 0.0f,  0.0f,  0.0f,  0.5f } },
        { "lfo1_sync",               { 0.0f, 0.0f, 0.0f, 0.0f,  0.0f,  0.0f,  1.0f } },
        { "crossfade_parameter",     { keep, keep, keep, keep,  0.4f,  keep,  keep } },
        { "latch_parameter",         { 0.0f, 0.0f, 0.0f, 1.0f,  1.0f,  0.0f,  0.0f } },
        { "zorv_parameter",          { 0.0f, 0.3f, 0.4f, 0.5f,  0.9f,  0.5f,  0.1f } },
        { "lfo2_switch",             { 0.0f, 1.0f, 1.0f, 0.0f,  1.0f,  1.0f,  1.0f } },
        { "lfo2",                    { 0.0f, 0.5f, 1.0f, 0.0f,  1.0f,  1.0f,  1.0f } },
        { "lfo2_sub",                { keep, keep, keep, keep,  keep,  keep,  0.25f } },
        { "lfo2_amount",             { 0.0f, 0.5f, 0.4f, 0.0f,  0.6f,  1.0f,  keep } },
        { "lfo2_type",               { 0.0f, 1.0f, 0.0f, 0.0f,  0.0f,  1.0f,  0.5f } },
        { "lfo2_sync",               { 0.0f, 0.0f, 0.0f, 0.0f,  0.0f,  0.0f,  1.0f } },
        { "bit_depth_parameter",     { 0.0f, 0.0f, 1.0f, 0.8f,  0.71f, 0.98f, 0.0f } },
        { "lfo3_switch",             { 0.0f, 0.0f, 1.0f, 1.0f,  0.0f,  1.0f,  0.0f } },
        { "lfo3",                    { 0.0f, 0.0f, 0.5f, 0.25f, 0.0f,  1.0f,  0.0f } },
        { "lfo3_amount",             { 0.0f, 0.0f, 0.5f, 1.0f,  0.0f,  1.0f,  0.0f } },
        { "lfo3_type",               { 0.0f, 0.0f, 0.0f, 0.0f,  0.0f,  0.0f,  0.0f } },
        { "lfo3_sync",               { 0.0f, 0.0f, 0.0f, 0.0f,  0.0f,  0.0f,  0.0f } },
        { "filter_cutoff_parameter", { 1.0f, 0.5f, 0.75f, 1.0f, 0.72f, 0.75f, 0.45f } },
        { "lfo4_switch",             { 0.0f, 0.0f, 1.0f, 1.0f,  0.0f,  1.0f,  1.0f } },
        { "lfo4",                    { 0.0f, 0.0f, 0.3f, 0.15f, 0.0f,  0.1f,  0.25f } },
        { "lfo4_amount",             { 0.0f, 0.0f, 0.25f, 0.5f, 0.0f,  1.0f,  1.0f } },
        { "lfo4_sync",               { 0.0f, 0.0f, 0.0f, 0.0f,  0.0f,  0.0f,  0.0f } },
        { "lfo4_type",               { 0.0f, 0.0f, 0.5f, 1.0f,  0.0f,  1.0f,  1.0f } },
        { "mix_parameter",           { 0.5f, 0.5f, 0.5f, 0.5f,  1.0f,  1.0f,  1.0f } },
        { "stereo_width_parameter",  { 0.0f, 0.0f, 1.0f, 0.25f, 1.0f,  0.0f,  0.0f } },
    };

    // Default sets LFO 4's waveform before its sync, Warm sets the sync
    // first of the LFO 4 group; the others follow the table.
    void reorderLfo4 (std::vector<std::pair<juce::String, float>>& list, int id)
    {
        // Returns the end of the list when the id is absent; for Default and Warm every LFO 4 row
        // holds a value, so all five are present.
        const auto find = [&list] (const char* parameterId)
        {
            return std::find_if (list.begin(), list.end(), [parameterId] (const auto& p) { return p.first == parameterId; });
        };

        // The table order lfo4_switch, lfo4, lfo4_amount, lfo4_sync, lfo4_type becomes
        // lfo4_switch, lfo4, lfo4_amount, lfo4_type, lfo4_sync.
        if (id == 1)
            std::iter_swap (find ("lfo4_sync"), find ("lfo4_type"));

        // Moves lfo4_sync to the front of the group, giving lfo4_sync, lfo4_switch, lfo4,
        // lfo4_amount, lfo4_type.
        if (id == 2)
            std::rotate (find ("lfo4_switch"), find ("lfo4_sync"), std::next (find ("lfo4_sync")));
    }
}

namespace BuiltInPresets
{
    const juce::StringArray& names()
    {
        // Built once on the first call; entry id - 1 names preset id, in the table's column order.
        static const juce::StringArray list { "Default", "Warm", "Warp", "Break", "Destroy", "Thrash", "Beat" };
        return list;
    }

    std::vector<std::pair<juce::String, float>> settings (int id)
    {
        std::vector<std::pair<juce::String, float>> list;

        // An id out of range, including 0, gives an empty list, and apply then changes nothing.
        if (id < 1 || id > count)
            return list;

        // For example, Beat (id 7) skips lfo1 and lfo2_amount and includes both sub rows at 0.25.
        for (const auto& row : rows)
            if (row.value[id - 1] != keep)
                list.emplace_back (row.id, row.value[id - 1]);

        reorderLfo4 (list, id);
        return list;
    }

    void apply (int id, juce::AudioProcessorValueTreeState& state)
    {
        // Parameters are set one at a time in list order, and each notifies the host and the
        // state's listeners before the next is set; an id the state does not know is skipped.
        for (const auto& [parameterId, value] : settings (id))
            if (auto* parameter = state.getParameter (parameterId))
                parameter->setValueNotifyingHost (value);
    }
}
