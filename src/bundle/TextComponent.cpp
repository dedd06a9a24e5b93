// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundle/TextComponent.h"

#include <utility>

namespace quellmark {
namespace {

// Strips the ends of a line through a component that can be swapped at run time. Creation and
// registration share this one factory, which starts out making the plain component. A registration
// exchanges it and puts the former one back when destroyed, so nested registrations must end in
// reverse order.
TextComponentFactory& registeredFactory() {
    static TextComponentFactory factory = [] {
        return std::make_unique<TextComponent>();
    };
    return factory;
}

} // namespace

QString TextComponent::operation(const QString& text, const QString& characters, int mode) {
    if (mode != 0)
        return text;
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && characters.contains(text.at(first)))
        ++first;
    while (end > first && characters.contains(text.at(end - 1)))
        --end;
    // Nearly every line has nothing to strip; handing it back saves copying (and then wiping)
    // a second copy of it, a third of the time an open of one long line takes.
    if (first == 0 && end == text.size())
        return text;
    return text.sliced(first, end - first);
}

std::unique_ptr<TextComponent> createTextComponent() {
    const TextComponentFactory& factory = registeredFactory();
    return factory ? factory() : nullptr;
}

TextComponentRegistration::TextComponentRegistration(TextComponentFactory factory)
    : m_previous(std::exchange(registeredFactory(), std::move(factory))) {}

TextComponentRegistration::~TextComponentRegistration() {
    registeredFactory() = std::move(m_previous);
}

} // namespace quellmark
