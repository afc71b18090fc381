#include "core/vdf_reader.h"

#include <optional>

#include "core/text_encoding.h"

namespace stadivox {
namespace {

struct Token {
    enum Kind { Text, Open, Close, Condition, End } kind = End;
    std::string text;
};

class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {
        if (text_.starts_with("\xEF\xBB\xBF")) {
            text_.remove_prefix(3);
        }
    }

    std::expected<Token, std::string> Next() {
        SkipBlanksAndComments();
        if (at_ == text_.size()) {
            return Token{};
        }
        const char c = text_[at_];
        if (c == '{' || c == '}') {
            ++at_;
            return Token{c == '{' ? Token::Open : Token::Close, {}};
        }
        if (c == '"') {
            return Quoted();
        }
        const std::size_t start = at_;
        while (at_ < text_.size() && !IsBlank(text_[at_]) && text_[at_] != '{' &&
               text_[at_] != '}' && text_[at_] != '"') {
            ++at_;
        }
        std::string bare(text_.substr(start, at_ - start));
        const bool condition = bare.starts_with('[') && bare.ends_with(']');
        return Token{condition ? Token::Condition : Token::Text, std::move(bare)};
    }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    void SkipBlanksAndComments() {
        while (at_ < text_.size()) {
            if (IsBlank(text_[at_])) {
                ++at_;
            } else if (text_.substr(at_, 2) == "//") {
                const std::size_t newline = text_.find('\n', at_);
                at_ = newline == std::string_view::npos ? text_.size() : newline + 1;
            } else {
                return;
            }
        }
    }

    std::expected<Token, std::string> Quoted() {
        std::string out;
        for (++at_; at_ < text_.size(); ++at_) {
            const char c = text_[at_];
            if (c == '"') {
                ++at_;
                return Token{Token::Text, std::move(out)};
            }
            if (c == '\\' && at_ + 1 < text_.size()) {
                const char next = text_[++at_];
                switch (next) {
                    case 'n':
                        out += '\n';
                        break;
                    case 't':
                        out += '\t';
                        break;
                    case '\\':
                    case '"':
                        out += next;
                        break;
                    default:
                        out += '\\';
                        out += next;
                }
                continue;
            }
            out += c;
        }
        return std::unexpected("a quote that never ends");
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

const VdfEntry* VdfEntry::Find(std::string_view name) const {
    for (const VdfEntry& entry : entries) {
        if (EqualsIgnoringAsciiCase(entry.key, name)) {
            return &entry;
        }
    }
    return nullptr;
}

std::string VdfEntry::TextOf(std::string_view name) const {
    const VdfEntry* entry = Find(name);
    return entry != nullptr && !entry->block ? entry->text : std::string();
}

std::expected<std::vector<VdfEntry>, std::string> ReadVdf(std::string_view text) {
    Tokens tokens(text);
    // The blocks being read, the file's top first; a block joins its parent when it closes.
    std::vector<VdfEntry> open(1);
    std::optional<Token> pending;
    const auto next = [&]() -> std::expected<Token, std::string> {
        if (pending) {
            Token token = std::move(*pending);
            pending.reset();
            return token;
        }
        return tokens.Next();
    };
    while (true) {
        auto token = next();
        if (!token) {
            return std::unexpected(token.error());
        }
        if (token->kind == Token::End) {
            if (open.size() > 1) {
                return std::unexpected("a block that never closes");
            }
            return std::move(open.front().entries);
        }
        if (token->kind == Token::Close) {
            if (open.size() == 1) {
                return std::unexpected("a block closed that was never opened");
            }
            VdfEntry closed = std::move(open.back());
            open.pop_back();
            open.back().entries.push_back(std::move(closed));
            continue;
        }
        if (token->kind != Token::Text) {
            return std::unexpected("a key expected");
        }
        auto value = next();
        if (!value) {
            return std::unexpected(value.error());
        }
        if (value->kind == Token::Open) {
            if (open.size() > kMaxVdfDepth) {
                return std::unexpected("blocks nested too deep");
            }
            open.push_back(VdfEntry{std::move(token->text), {}, {}, true});
            continue;
        }
        if (value->kind != Token::Text) {
            return std::unexpected("the key \"" + token->text + "\" has no value");
        }
        open.back().entries.push_back(
            VdfEntry{std::move(token->text), std::move(value->text), {}, false});
        auto after = next();
        if (!after) {
            return std::unexpected(after.error());
        }
        if (after->kind != Token::Condition) {
            pending = std::move(*after);
        }
    }
}

}  // namespace stadivox
