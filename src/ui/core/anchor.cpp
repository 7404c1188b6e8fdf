#include "ui/core/anchor.h"

#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"
#include "ui/core/control.h"

namespace qel {
namespace {

// Far more than any layout needs. Running out of them is how a circle of anchors shows.
constexpr int kMaxSteps = 4096;
constexpr int64_t kWhole = 100;

} // namespace

struct CAnchor::Rule
{
    enum class Kind
    {
        Absolute,
        Relative,
        Proportional,
    };

    Kind kind = Kind::Absolute;
    int value = 0;
    std::weak_ptr<const Rule> from;
    std::weak_ptr<const Rule> to;

    static std::optional<int> Evaluate(const std::shared_ptr<const Rule>& rule, int& steps_left)
    {
        if (!rule || --steps_left < 0)
            return std::nullopt;
        if (rule->kind == Kind::Absolute)
            return ClampCoordinate(rule->value);

        const std::optional<int> start = Evaluate(rule->from.lock(), steps_left);
        if (!start)
            return std::nullopt;
        if (rule->kind == Kind::Relative)
            return ClampCoordinate(int64_t{*start} + rule->value);

        const std::optional<int> end = Evaluate(rule->to.lock(), steps_left);
        if (!end)
            return std::nullopt;
        return ClampCoordinate((*start * (kWhole - rule->value) + int64_t{*end} * rule->value) / kWhole);
    }
};

CAnchor::CAnchor()
{
    Reset();
}

void CAnchor::Reset()
{
    rule_ = std::make_shared<Rule>();
}

int CAnchor::Evaluate() const
{
    int steps_left = kMaxSteps;
    return Rule::Evaluate(rule_, steps_left).value_or(0);
}

void CAnchor::SetAbsolute(int position)
{
    *rule_ = {Rule::Kind::Absolute, position};
}

void CAnchor::SetRelative(const CAnchor& base, int offset)
{
    *rule_ = {Rule::Kind::Relative, offset, base.rule_};
}

void CAnchor::SetProportional(const CAnchor& from, const CAnchor& to, int percent)
{
    *rule_ = {Rule::Kind::Proportional, percent, from.rule_, to.rule_};
}

bool CAnchor::Parse(const CControl& context, std::wstring_view expression)
{
    size_t position = 0;
    const std::wstring_view kind = NextToken(expression, L":", position);
    const std::wstring_view value = NextToken(expression, L":", position);
    const CAnchor* from = context.ResolveAnchorRef(NextToken(expression, L":", position));
    const CAnchor* to = context.ResolveAnchorRef(NextToken(expression, L":", position));

    if (value.empty())
        return false;
    if (kind == L"absolute")
        SetAbsolute(LeadingInt(value));
    else if (kind == L"relative" && from)
        SetRelative(*from, LeadingInt(value));
    else if (kind == L"proportional" && from && to)
        SetProportional(*from, *to, LeadingInt(value));
    else
        return false;
    return true;
}

} // namespace qel
