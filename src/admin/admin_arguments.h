#pragma once
// The checked command line of one admin command: its operand and the options
// given.  Typed getters turn a bad value into an AdminUsageError.

#include <QMap>
#include <QString>
#include <optional>

class AdminArguments {
public:
    AdminArguments() = default;
    AdminArguments(QString commandName, QString operand, QMap<QString, QString> options, QString secondOperand = {})
        : commandName_(std::move(commandName)),
          operand_(std::move(operand)),
          secondOperand_(std::move(secondOperand)),
          options_(std::move(options))
    {
    }

    const QString& commandName() const { return commandName_; }
    const QString& operand() const { return operand_; }
    const QString& secondOperand() const { return secondOperand_; }
    bool has(const QString& option) const { return options_.contains(option); }
    // The option's value; empty when it was not given.
    QString text(const QString& option) const { return options_.value(option); }
    // The option's value, which must not be blank.
    QString nonBlankText(const QString& option) const;
    // The option's value as an integer within [min, max]; throws when absent or bad.
    int integer(const QString& option, int min, int max) const;
    // As integer(), or nothing when the option was not given.
    std::optional<int> optionalInteger(const QString& option, int min, int max) const;

private:
    QString commandName_;
    QString operand_;
    QString secondOperand_;
    QMap<QString, QString> options_;  // option name -> value (empty for flags)
};
