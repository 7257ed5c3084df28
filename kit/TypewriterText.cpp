#include "kit/TypewriterText.h"

#include <algorithm>

namespace {

// The length of the UTF-8 sequence a lead byte begins; a stray byte counts as one.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

}  // namespace

void TypewriterText::BeginPart(std::string_view part) {
    part_ = std::string(part);
    pos_ = 0;
}

bool TypewriterText::TypeNext() {
    if (pos_ >= part_.size()) return false;
    if (part_[pos_] == '<' && !openTag_.empty()) {
        const std::size_t close = part_.find('>', pos_ + 1);
        if (close != std::string::npos) {
            typed_ += "</" + openTag_ + ">";
            openTag_.clear();
            pos_ = close + 1;
            if (pos_ >= part_.size()) return false;
        }
    }
    if (part_[pos_] == '<' && openTag_.empty()) {
        const std::size_t close = part_.find('>', pos_ + 1);
        if (close != std::string::npos) {
            const std::string tag = part_.substr(pos_ + 1, close - pos_ - 1);
            typed_ += "<" + tag + ">";
            openTag_ = tag.substr(0, tag.find('='));
            pos_ = close + 1;
            // Never read past the end of a part that ends on an opening tag.
            if (pos_ >= part_.size()) return false;
        }
    }
    // Whatever comes here is typed as visible, as the markup is written.
    const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(part_[pos_])), part_.size() - pos_);
    last_ = part_.substr(pos_, length);
    typed_ += last_;
    pos_ += length;
    return true;
}

std::string TypewriterText::Shown() const {
    if (openTag_.empty()) return typed_;
    return typed_ + "</" + openTag_ + ">";
}

void TypewriterText::Clear() {
    part_.clear();
    pos_ = 0;
    typed_.clear();
    openTag_.clear();
    last_.clear();
}
