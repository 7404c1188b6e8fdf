#pragma once

#include <memory>
#include <string_view>

namespace qel {

class CControl;

/// One edge of a control: a position, or a rule that derives it from other anchors whenever it is read.
/// That is all the layout there is; nothing needs telling when a parent moves.
class CAnchor
{
public:
    CAnchor();
    CAnchor(const CAnchor&) = delete;
    CAnchor& operator=(const CAnchor&) = delete;

    /// The position in the view. 0 when the rules run in a circle or lead to a destroyed control.
    int Evaluate() const;

    void SetAbsolute(int position);
    void SetRelative(const CAnchor& base, int offset);
    void SetProportional(const CAnchor& from, const CAnchor& to, int percent);

    /// Takes "absolute:N", "relative:N:PATH" or "proportional:N:PATH:PATH", with paths that start at `context`.
    /// False, and no change, for anything else.
    bool Parse(const CControl& context, std::wstring_view expression);

    /// Goes back to 0, and cuts off the anchors that refer to this one.
    void Reset();

private:
    struct Rule;

    std::shared_ptr<Rule> rule_;
};

} // namespace qel
