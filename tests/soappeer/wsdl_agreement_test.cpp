// Our WSDL of every registered interface, as two toolkits we did not write
// understand it, against the registry: python3-zeep's operations with what
// they send and expect back, and gSOAP's wsdl2h signature of the postal-code
// operations (in-out parameters both ways, out parameters only back). The
// documents are written without an address, as a user gets them first.

#include "services_suite.h"
#include <soap/envelope.h>
#include <soap/namespaces.h>
#include <soap/wsdlwriter.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace Qt::Literals::StringLiterals;

// An exitCode of -1 stands for a program that did not start or that crashed, so a caller needs
// only to compare with 0.
struct ToolRun {
    int exitCode = -1;
    QString output;
};

// Runs a program to its end and returns both of its output channels as one text, so that a failed
// check can print the tool's own error messages.
ToolRun run(const QString &program, const QStringList &args, const QString &workingDirectory = {})
{
    QProcess process;
    // An empty directory leaves the program in the test's current one.
    process.setWorkingDirectory(workingDirectory);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return {-1, program + u" did not start"_s};
    process.waitForFinished(300000);
    // After a crash QProcess's exit code means nothing, hence the look at exitStatus() first.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAll())};
}

QString writeWsdlFile(const QTemporaryDir &dir, const QString &interfaceName)
{
    // Named after the interface, so that the documents of many interfaces can share one folder.
    const QString path = dir.filePath(interfaceName + u".wsdl"_s);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(soap::writeWsdl(interfaceName));
    return path;
}

// Goes by the name's ending alone. The answer decides in expectedSignature() how the outputs are
// listed.
bool isHttpBinding(const QString &interfaceName)
{
    return interfaceName.endsWith(u"HttpGet"_s) || interfaceName.endsWith(u"HttpPost"_s);
}

// The line zeep_signatures.py prints for an operation, as the registry has it.
QString expectedSignature(const soap::InterfaceRecord &intf, const QString &operationName)
{
    // Order matters within the line: sent parameters in registry order, then the result before the
    // returned parameters. An in-out parameter is listed on both sides, as OwnerData is for
    // AS_ApplyUpdates.
    const auto op = soap::OperationBinding::resolve(intf.name, operationName);
    QStringList in, out;
    for (const auto &part : op.parameters)
        if (part.isSent())
            in << part.name;
    // On the HTTP bindings the output is the single word "result", whatever name the registry
    // gives it, and returned parameters are not listed.
    if (isHttpBinding(intf.name)) {
        if (op.result.type)
            out << u"result"_s;
    } else {
        // An operation without a result adds no entry here: AS_Execute gives out=Params,OwnerData,
        // with no "return" in front.
        if (op.result.type)
            out << op.result.name;
        for (const auto &part : op.parameters)
            if (part.isReturned())
                out << part.name;
    }
    return u"%1 %2 in=%3 out=%4"_s.arg(intf.name, operationName, in.join(u','), out.join(u','));
}

class WsdlAgreementTest : public ServicesSuite {};

TEST_F(WsdlAgreementTest, ZeepSendsAndExpectsWhatTheRegistrySaysOnEveryInterface)
{
    // Importing the module is the probe. A python3 that does not start gives -1 and skips the test
    // as well.
    if (run(u"/usr/bin/python3"_s, {u"-c"_s, u"import zeep"_s}).exitCode != 0)
        GTEST_SKIP() << "python3-zeep is not installed (Debian package python3-zeep)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files, expected;
    for (const soap::InterfaceRecord &intf : soap::InvRegistry().interfaces()) {
        files << writeWsdlFile(dir, intf.name);
        for (int i = 0; i < intf.decl->operationCount; ++i)
            expected << expectedSignature(intf, QString::fromUtf8(intf.decl->operations[i].name));
    }
    const QString script = qEnvironmentVariable("NORDA_SOURCE_DIR") + u"/tests/soappeer/zeep_signatures.py"_s;
    // One run of the script reads all the documents, so the interpreter and zeep are loaded once.
    const ToolRun zeep = run(u"/usr/bin/python3"_s, QStringList{script} << files);
    ASSERT_EQ(zeep.exitCode, 0) << zeep.output.toStdString();
    // The output holds the error channel too, so a warning printed by Python counts as a line and
    // makes the comparison fail.
    QStringList seen = zeep.output.split(u'\n', Qt::SkipEmptyParts);
    // Both lists are sorted because the order of the tool's lines need not be the registry's.
    // Joined into one text, a mismatch shows every missing, extra or repeated line at once.
    seen.sort();
    expected.sort();
    EXPECT_EQ(seen.join(u'\n').toStdString(), expected.join(u'\n').toStdString());

    // The postal-code service's in-out and out parameters, spelt out.
    EXPECT_TRUE(seen.contains(u"ISDMCep AS_ApplyUpdates in=ProviderName,Delta,MaxErrors,OwnerData out=return,OwnerData,ErrorCount"_s));
    EXPECT_TRUE(seen.contains(u"ISDMCep AS_Execute in=ProviderName,CommandText,Params,OwnerData out=Params,OwnerData"_s));
}

TEST_F(WsdlAgreementTest, TheAddressIsTheGivenOneTheSettingOrAPlaceholder)
{
    // An address passed by the caller is written as it is.
    EXPECT_TRUE(soap::writeWsdl(u"ISDMCep"_s, u"http://127.0.0.1:8080/cep"_s)
                    .contains("<soap:address location=\"http://127.0.0.1:8080/cep\"/>"));
    const QByteArray placeholder = soap::writeWsdl(u"ISDMCep"_s);
    EXPECT_TRUE(placeholder.contains("<soap:address location=\"https://ws-cep.invalid/ISDMCep\"/>"));
    EXPECT_TRUE(placeholder.contains("<!-- No address is configured for this service"));
    // The setting is read when the document is written, so it is set just before and emptied right
    // after, ahead of the checks, to keep the example address from other tests in this process.
    soap::setSetting(u"WS_CEP/endpoint"_s, u"https://cep.example/soap"_s);
    const QByteArray configured = soap::writeWsdl(u"ISDMCep"_s);
    soap::setSetting(u"WS_CEP/endpoint"_s, QString());
    EXPECT_TRUE(configured.contains("<soap:address location=\"https://cep.example/soap\"/>"));
    // With an address configured the document carries no XML comment, so the placeholder's notice
    // is gone too.
    EXPECT_FALSE(configured.contains("<!--"));
}

TEST_F(WsdlAgreementTest, DataSetResultsAreDeclaredAsTheServiceHasThem)
{
    // The data set's schema and rows travel without a wrapper, and both
    // nested ReturnDataset types keep their one XML name.
    const QString wsdl = QString::fromUtf8(soap::writeWsdl(u"SiviraFullWebServiceSoap"_s));
    // The name with the digit must not reach the document, where both types are called
    // ReturnDataset.
    EXPECT_FALSE(wsdl.contains(u"\"ReturnDataset2\""_s));
    EXPECT_FALSE(wsdl.contains(u"name=\"schema\""_s));
    // The two forms of the type: a named complexType, and an element with its own anonymous one.
    // In both, xs:any must come first in the sequence, which leaves no room for a wrapper element.
    // Each has to occur exactly once.
    static const QRegularExpression named(uR"(<xs:complexType name="ReturnDataset">\s*<xs:sequence>\s*<xs:any )"_s);
    static const QRegularExpression inline_(
        uR"(<xs:element minOccurs="0" name="ReturnDataset">\s*<xs:complexType>\s*<xs:sequence>\s*<xs:any )"_s);
    EXPECT_EQ(wsdl.count(named), 1) << wsdl.toStdString();
    EXPECT_EQ(wsdl.count(inline_), 1);
}

// The parameters wsdl2h gives one operation in its header, by direction
// ("in", "out", or "in out"): the operation's own declaration, and its
// response struct when several parts come back.
std::map<QString, QString> gsoapParameters(const QString &header, const QString &operation)
{
    std::map<QString, QString> parameters;
    // wsdl2h writes an underscore inside an XML name as _USCORE, so AS_Execute is looked up as
    // ns1__AS_USCOREExecute.
    const QString name = u"ns1__"_s + QString(operation).replace(u"_"_s, u"_USCORE"_s);
    // Captures the name after the colon and the direction from the comment that wsdl2h puts behind
    // each parameter.
    static const QRegularExpression line(uR"(:(\w+)[,;]?\s*///< (Input|Output) parameter)"_s);
    // The line breaks and the bracket around the name keep one operation from matching another
    // whose name merely begins the same. The function comes before the struct, so that inputs are
    // recorded ahead of outputs.
    for (const QString &start : {u"\nint "_s + name + u"(\n"_s, u"\nstruct "_s + name + u"Response\n{"_s}) {
        const qsizetype from = header.indexOf(start);
        // Not every operation has a response struct, so a missing block is passed over. If neither
        // is found the map stays empty and the caller's comparison fails.
        if (from < 0)
            continue;
        // The block ends at the first closing mark of its kind, which keeps the parameters of
        // later operations out.
        const qsizetype to = header.indexOf(start.startsWith(u"\nint"_s) ? u");"_s : u"};"_s, from);
        for (const auto &match : line.globalMatch(QStringView(header).mid(from, to - from))) {
            QString &direction = parameters[match.captured(1)];
            // A second sighting is appended: OwnerData is "in" after its input line and "in out"
            // after its output line.
            direction += (direction.isEmpty() ? u""_s : u" "_s) + (match.captured(2) == u"Input" ? u"in"_s : u"out"_s);
        }
    }
    return parameters;
}

TEST_F(WsdlAgreementTest, GsoapGivesThePostalCodeOperationsTheirInOutAndOutParameters)
{
    const QString wsdl2h = QStandardPaths::findExecutable(u"wsdl2h"_s);
    if (wsdl2h.isEmpty())
        GTEST_SKIP() << "gsoap is not installed (scripts/deps.sh installs it)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString wsdl = writeWsdlFile(dir, u"ISDMCep"_s);
    // Run inside the temporary folder, so the relative name cep.h lands there and is removed with
    // it.
    const ToolRun generated = run(wsdl2h, {u"-o"_s, u"cep.h"_s, wsdl}, dir.path());
    ASSERT_EQ(generated.exitCode, 0) << generated.output.toStdString();
    QFile file(dir.filePath(u"cep.h"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString header = QString::fromUtf8(file.readAll());

    // return is a reserved word in C++, so the header spells it return_. Whole maps are compared:
    // an extra parameter fails as surely as a missing one.
    const std::map<QString, QString> applyUpdates{{u"ProviderName"_s, u"in"_s}, {u"Delta"_s, u"in"_s},
                                                  {u"MaxErrors"_s, u"in"_s},    {u"OwnerData"_s, u"in out"_s},
                                                  {u"return_"_s, u"out"_s},     {u"ErrorCount"_s, u"out"_s}};
    EXPECT_EQ(gsoapParameters(header, u"AS_ApplyUpdates"_s), applyUpdates);
    // No return_ here: AS_Execute hands back only its two in-out parameters.
    const std::map<QString, QString> execute{{u"ProviderName"_s, u"in"_s}, {u"CommandText"_s, u"in"_s},
                                             {u"Params"_s, u"in out"_s}, {u"OwnerData"_s, u"in out"_s}};
    EXPECT_EQ(gsoapParameters(header, u"AS_Execute"_s), execute);
    const std::map<QString, QString> getParams{{u"ProviderName"_s, u"in"_s}, {u"OwnerData"_s, u"in out"_s},
                                               {u"return_"_s, u"out"_s}};
    EXPECT_EQ(gsoapParameters(header, u"AS_GetParams"_s), getParams);
}

} // namespace
