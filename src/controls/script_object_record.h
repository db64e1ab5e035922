// The record a script gives to describe one control: words in its own code image, a header of
// type, priority, sheet, width and height, then the payload of the type. The record is read in
// place, with the number of code words left from its start, so that no read leaves the image.
#pragma once

#include <cstdint>
#include <span>

enum ScriptControlType : std::int32_t {
    kControlButton = 0,
    kControlIndexedImage = 1,
    kControlNumber = 2,
    kControlImage = 3,
    kControlStepSelector = 4,
    kControlGauge = 5,
    kControlSaveSlotList = 6,
    kControlQuadImage = 7,
    kControlAnimButton = 8,
    kControlOptionList = 9,
};

struct ScriptObjectRecord {
    static constexpr std::uint32_t kHeaderWords = 5;

    // The words from the record's start to the end of the code image.
    std::span<const std::int32_t> words;

    std::int32_t Type() const { return words[0]; }
    std::int32_t Priority() const { return words[1]; }
    std::int32_t Sheet() const { return words[2]; }
    std::int32_t Width() const { return words[3]; }
    std::int32_t Height() const { return words[4]; }
    std::span<const std::int32_t> Payload() const { return words.subspan(kHeaderWords); }
};
