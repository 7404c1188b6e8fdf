#include "ui/core/anchor.h"

#include "foundation/text/numbers.h"
#include "foundation/text/strings.h"
#include "ui/core/control.h"

#include <atomic>
#include <vector>

namespace qel {
namespace {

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

    // What one reading found. A rule that others share is worked out once per reading, however often it is referred to;
    // one that is met again while it is still being worked out is a circle.
    mutable uint64_t reading = 0;
    mutable bool in_progress = false;
    mutable int position = 0;

    static int Evaluate(const Rule& rule);

private:
    /// The first reference that this reading hasn't worked out yet. Null once all are known.
    const Rule* NextUnknown(uint64_t current, bool& broken) const
    {
        for (const std::weak_ptr<const Rule>* reference : {&from, &to})
        {
            if (kind == Kind::Absolute || (reference == &to && kind == Kind::Relative))
                break;

            const std::shared_ptr<const Rule> rule = reference->lock();
            // The rule lives on in the anchor that owns it, which nothing can destroy during a reading.
            broken = !rule || rule->in_progress;
            if (broken || rule->reading != current)
                return rule.get();
        }
        return nullptr;
    }

    /// Kept within what a layout can measure, so that no sum or product of positions overflows.
    int Apply() const
    {
        if (kind == Kind::Absolute)
            return ClampCoordinate(value);

        const int start = from.lock()->position;
        if (kind == Kind::Relative)
            return ClampCoordinate(int64_t{start} + value);
        const int end = to.lock()->position;
        return ClampCoordinate((start * (kWhole - value) + int64_t{end} * value) / kWhole);
    }
};

int CAnchor::Rule::Evaluate(const Rule& rule)
{
    static std::atomic<uint64_t> last_reading = 0;
    const uint64_t current = ++last_reading;

    // A layout may chain any number of anchors, so the way down is kept here rather than on the stack.
    std::vector<const Rule*> pending{&rule};
    rule.in_progress = true;
    bool broken = false;
    while (!pending.empty())
    {
        const Rule& top = *pending.back();
        const Rule* next = top.NextUnknown(current, broken);
        if (broken)
            break;
        if (next)
        {
            next->in_progress = true;
            pending.push_back(next);
            continue;
        }

        top.position = top.Apply();
        top.reading = current;
        top.in_progress = false;
        pending.pop_back();
    }

    for (const Rule* left_open : pending)
        left_open->in_progress = false;
    return broken ? 0 : rule.position;
}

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
    return Rule::Evaluate(*rule_);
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
