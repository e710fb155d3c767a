#include "MovieCommands.h"

std::vector<TMovieCommand> ParseMovieCommands(const QString& text)
{
    std::vector<TMovieCommand> commands;
    TMovieCommand current;
    int depth = 0;
    bool inArgument = false;
    auto finish = [&] {
        current.Name = current.Name.trimmed();
        if (!current.Name.isEmpty())
            commands.push_back(current);
        current = {};
        inArgument = false;
    };
    for (const QChar c : text) {
        if (inArgument) {
            if (c == u'(')
                ++depth;
            else if (c == u')' && --depth == 0) {
                inArgument = false;
                continue;
            }
            current.Argument += c;
        } else if (c == u'(' && current.Argument.isEmpty()) {
            inArgument = true;
            depth = 1;
        } else if (c == u';') {
            finish();
        } else if (c != u')') {
            current.Name += c;
        }
    }
    finish();
    return commands;
}

QString MovieCommandText(const QString& name, const QString& argument, bool brackets)
{
    if (argument.isEmpty() && !brackets)
        return name;
    return name + u'(' + argument + u')';
}

QStringList SplitMoviePayload(const QString& payload)
{
    QStringList fields = payload.split(u'|');
    // The separator ends every field, so the last piece is what follows the last field's "|":
    // empty in a well-formed payload; a text without a final "|" still counts as a field.
    if (fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

QString JoinMoviePayload(std::span<const QString> fields)
{
    QString payload;
    for (const QString& f : fields)
        payload += f + u'|';
    return payload;
}
