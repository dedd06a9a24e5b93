#pragma once

#include <QString>

namespace quellmark {

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual void Clear() = 0;
    virtual void SetText(const QString& text) = 0;
};

// The system clipboard; SetText leaves plain text as its only format.
class QtClipboardService final : public ClipboardService {
public:
    void Clear() override;
    void SetText(const QString& text) override;
};

} // namespace quellmark
