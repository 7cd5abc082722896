/*
 * Builds the table of host parameters once and hands it out by reference. Fixed rows for each
 * stage are interleaved with seven generated rows per LFO, in the order the host lists them. The
 * rows are then copied into a fixed-size array.
 */
#include "engine/Parameters.h"

namespace ParameterIds
{
    // The rate's ID is the bare prefix: k = 2 gives "lfo2", while the other IDs add a suffix, such
    // as "lfo2_sub".
    static juce::String lfoId (int k, const char* suffix) { return "lfo" + juce::String (k) + suffix; }

    juce::String lfoAmount (int k) { return lfoId (k, "_amount"); }
    juce::String lfoRate (int k)   { return lfoId (k, ""); }
    juce::String lfoSub (int k)    { return lfoId (k, "_sub"); }
    juce::String lfoSwitch (int k) { return lfoId (k, "_switch"); }
    juce::String lfoSync (int k)   { return lfoId (k, "_sync"); }
    juce::String lfoType (int k)   { return lfoId (k, "_type"); }
    juce::String lfoReset (int k)  { return lfoId (k, "_reset"); }
}

namespace
{
    // Amount, rate, tempo division, switch, sync, waveform type, phase reset.
    void addLfoRows (std::vector<ParameterDefinition>& rows, int k)
    {
        // k indexes this array directly, so only 0 to 5 are valid, matching numLfos; k = 2 names
        // the rows "LFO Two ...".
        static const char* const words[] = { "Zero", "One", "Two", "Three", "Four", "Five" };
        const auto name = juce::String ("LFO ") + words[k];

        // Values follow ParameterDefinition's order: minimum, maximum, step, skew, default.
        rows.push_back ({ ParameterIds::lfoAmount (k), name + " Amount",         0.0f, 1.0f,  0.1f, 1.0f, 0.0f });
        // The rate row and the switch row carry the same display name, told apart only by their
        // IDs.
        rows.push_back ({ ParameterIds::lfoRate (k),   name,                     0.0f, 20.0f, 0.1f, 0.5f, 0.0f });
        // 0 to 4 in whole steps gives five tempo divisions.
        rows.push_back ({ ParameterIds::lfoSub (k),    name + " Sub Sync",       0.0f, 4.0f,  1.0f, 1.0f, 0.0f });
        rows.push_back ({ ParameterIds::lfoSwitch (k), name,                     0.0f, 1.0f,  0.0f, 1.0f, 0.0f });
        rows.push_back ({ ParameterIds::lfoSync (k),   name + " Sync",           0.0f, 1.0f,  0.0f, 1.0f, 0.0f });
        rows.push_back ({ ParameterIds::lfoType (k),   name + " Waveform Type",  0.0f, 2.0f,  0.0f, 1.0f, 0.0f });
        rows.push_back ({ ParameterIds::lfoReset (k),  name + " Phase Reset",    0.0f, 1.0f,  1.0f, 1.0f, 0.0f });
    }

    std::array<ParameterDefinition, numParameters> makeTable()
    {
        namespace id = ParameterIds;
        std::vector<ParameterDefinition> rows;

        rows.push_back ({ id::hpCutoff,    "HP Cutoff",       0.0f,   20000.0f, 0.1f,  0.2f, 5.0f });
        rows.push_back ({ id::hpMix,       "HP Mix",          0.0f,   1.0f,     0.01f, 1.0f, 1.0f });
        rows.push_back ({ id::hpResonance, "HP Resonance",    0.707f, 4.0f,     0.1f,  1.0f, 0.707f });
        rows.push_back ({ id::drive,       "Drive",           0.0f,   100.0f,   0.1f,  0.5f, 0.0f });
        rows.push_back ({ id::driveOn,     "Drive On",        0.0f,   1.0f,     0.0f,  1.0f, 1.0f });
        rows.push_back ({ id::crossfade,   "Hard/Soft XFade", 0.0f,   1.0f,     0.1f,  1.0f, 0.0f });
        rows.push_back ({ id::driveMix,    "Drive Mix",       0.0f,   1.0f,     0.01f, 1.0f, 1.0f });
        addLfoRows (rows, 0);
        addLfoRows (rows, 1);
        // The latch and Zorv rows sit between LFO One and LFO Two, so the host order interleaves
        // LFO blocks with the stages they follow.
        rows.push_back ({ id::latch,       "Drive/Zorv Latch", 0.0f,  1.0f,     0.0f,  1.0f, 0.0f });
        rows.push_back ({ id::zorv,        "Zorv",            0.0f,   100.0f,   0.1f,  0.5f, 0.0f });
        rows.push_back ({ id::zorvOn,      "Zorv On",         0.0f,   1.0f,     0.0f,  1.0f, 1.0f });
        rows.push_back ({ id::zorvMix,     "Zorv Mix",        0.0f,   1.0f,     0.01f, 1.0f, 1.0f });
        addLfoRows (rows, 2);
        rows.push_back ({ id::crush,       "Crush",           0.0f,   100.0f,   0.01f, 0.5f, 0.0f });
        rows.push_back ({ id::crushOn,     "Crush On",        0.0f,   1.0f,     0.0f,  1.0f, 1.0f });
        rows.push_back ({ id::crushMix,    "Crush Mix",       0.0f,   1.0f,     0.01f, 1.0f, 1.0f });
        addLfoRows (rows, 3);
        rows.push_back ({ id::lpCutoff,    "LP Cutoff",       0.0f,   20000.0f, 0.1f,  0.2f, 20000.0f });
        rows.push_back ({ id::lpResonance, "LP Resonance",    0.707f, 4.0f,     0.1f,  1.0f, 0.707f });
        rows.push_back ({ id::lpOn,        "LP On",           0.0f,   1.0f,     0.0f,  1.0f, 1.0f });
        rows.push_back ({ id::lpMix,       "LP Mix",          0.0f,   1.0f,     0.01f, 1.0f, 1.0f });
        addLfoRows (rows, 4);
        addLfoRows (rows, 5);
        // A step of 1 on 0..1 leaves two positions, off and on.
        rows.push_back ({ id::envelopeFollower, "Envelope Follower", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f });
        rows.push_back ({ id::fxAmount,     "FX Amount",          0.0f, 100.0f, 0.0f, 1.0f, 50.0f });
        rows.push_back ({ id::outputVolume, "Output Volume",      0.0f, 1.0f,   0.1f, 1.0f, 1.0f });
        rows.push_back ({ id::stereoWidth,  "Stereo Spread",      0.0f, 2.0f,   0.0f, 1.0f, 0.0f });
        rows.push_back ({ id::oversampling, "Oversampling Factor", 0.0f, 4.0f,  0.0f, 1.0f, 0.0f });

        // Counted: 7 + 14 + 4 + 7 + 3 + 7 + 4 + 14 + 5 = 65. The assertion catches a row added or
        // dropped without changing numParameters, but only in debug builds.
        jassert (rows.size() == numParameters);
        std::array<ParameterDefinition, numParameters> table;
        std::copy (rows.begin(), rows.end(), table.begin());
        return table;
    }
}

const std::array<ParameterDefinition, numParameters>& parameterTable()
{
    // A function-local static is built on the first call, with initialisation the language makes
    // thread-safe, and every later call returns the same array.
    static const auto table = makeTable();
    return table;
}
