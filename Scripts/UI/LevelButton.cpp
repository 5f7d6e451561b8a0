// LevelButton.cpp: the number and the two marks.
#include "Scripts/UI/LevelButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace raftline {

void LevelButton::ShowLevel(std::int32_t level, bool won, bool current) {
    // The text is rebuilt only when the number changes. The comparison needs the previous level,
    // so level_ is assigned afterwards; it starts at 0.
    if (level != level_ && label) label->setText(std::to_string(level));
    level_ = level;
    if (wonMark && wonMark->activeSelf() != won) wonMark->setActive(won);
    if (currentMark && currentMark->activeSelf() != current) currentMark->setActive(current);
}

}  // namespace raftline
