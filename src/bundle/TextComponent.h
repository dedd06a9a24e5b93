// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace quellmark {

// Stands in for the outside text component whose one operation every line of an opened bundle
// passes through. Each open makes its own instance and lets it go when the open ends.
class TextComponent {
public:
    virtual ~TextComponent() = default;
    // Mode 0 strips every character of `characters` from both ends of `text`; any other mode
    // gives the text back unchanged.
    virtual QString operation(const QString& text, const QString& characters, int mode);
};

using TextComponentFactory = std::function<std::unique_ptr<TextComponent>()>;

// Makes the instance an open uses; empty when the component cannot be created.
std::unique_ptr<TextComponent> createTextComponent();

// Puts another implementation in the component's place for as long as it lives, the way a
// registered class would stand behind the component's class id. Tests watch the calls through it.
class TextComponentRegistration final {
public:
    explicit TextComponentRegistration(TextComponentFactory factory);
    ~TextComponentRegistration();
    TextComponentRegistration(const TextComponentRegistration&) = delete;
    TextComponentRegistration& operator=(const TextComponentRegistration&) = delete;

private:
    TextComponentFactory m_previous;
};

} // namespace quellmark
