// Typed reading of one large page: 20,000 control elements, their identity and geometry
// attributes and their value children, read the way components read them. The page is
// generated here; the time is reported relative to pugixml's parse time of the same page.
#include <benchmark/benchmark.h>

#include "components/model/UBasicComReader.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include <QCoreApplication>
#include <QString>
#include <chrono>
#include <pugixml.hpp>
#include <string>

namespace {

// Builds one synthetic page in memory and measures two things on it: parsing the XML, and reading
// typed values out of the parsed tree. Page() keeps the text for the whole process, so both
// benchmarks and the ParseSeconds baseline use identical bytes. ReadAll walks the controls with
// one reader per type, and its mean time divided by the baseline becomes the x_parse_time counter.
// The generator and ReadAll share an unwritten contract: the order of the types and the names of
// the child elements.
constexpr int kControls = 20000;

std::string MakePage()
{
    const char* types[] = {"Button", "Label", "TextInput", "Shape", "Image"};
    // The controlCount text repeats kControls and has to be changed together with it.
    std::string xml = R"(<wireup version="5.3" minAllowVersion="5.3" platform="WtWeb"><controls controlCount="20000">)";
    for (int i = 0; i < kControls; ++i) {
        const std::string n = std::to_string(i);
        // The number is padded with zeros to 12 digits, so control 42 ends in 000000000042 and
        // each ID is unique. Control 1300 is a Button at x = 100, y = 433.
        xml += "<control controlID=\"3F25A1C2-0000-4000-8000-" + std::string(12 - n.size(), '0') + n + "\" controlTypeID=\""
            + types[i % 5] + "\" x=\"" + std::to_string(i % 1200) + "\" y=\"" + std::to_string(i / 3) + "\" w=\"100\" h=\"28\" zOrder=\""
            + n + "\">";
        xml += "<text>Item%20" + n + "</text><textSize>" + std::to_string(10 + i % 9) + "</textSize>";
        // The fill is 0xFF000000 plus i written in decimal and the border is written in
        // hexadecimal, so both notations are read.
        xml += "<color>" + std::to_string(4278190080u + unsigned(i)) + "</color><borderColor>0xFF336699</borderColor>";
        xml += "<locked>" + std::string(i % 2 ? "True" : "False") + "</locked><opacity>0." + std::to_string(1 + i % 9) + "</opacity>";
        xml += "<textAlign>HaRight</textAlign><radius>4.5</radius>";
        if (i % 7 == 0)
            xml += "<isShow>bogus</isShow>"; // malformed texts are part of real files too
        xml += "</control>";
    }
    xml += "</controls></wireup>";
    return xml;
}

const std::string& Page()
{
    static const std::string page = MakePage();
    return page;
}

// Reads everything a component's first pass reads; returns a checksum so nothing is optimised away.
double ReadAll(const pugi::xml_document& doc)
{
    double sum = 0;
    // The order must match the types array in MakePage, since control i is read by readers[i % 5].
    // The readers are built on each call, so their construction counts in the measured time.
    TWireComXmlReader readers[] = {TWireComXmlReader("Button"), TWireComXmlReader("Label"), TWireComXmlReader("TextInput"),
                                   TWireComXmlReader("Shape"), TWireComXmlReader("Image")};
    int i = 0;
    for (pugi::xml_node c : doc.child("wireup").child("controls").children("control")) {
        TWireComXmlReader& r = readers[i++ % 5];
        // Points the shared reader at this control; the reads below depend on it.
        r.SetComXmlNode(c);
        sum += double(WireTextToInt64(c.attribute("x").value(), 0) + WireTextToInt64(c.attribute("y").value(), 0)
                      + WireTextToInt64(c.attribute("w").value(), 0) + WireTextToInt64(c.attribute("h").value(), 0)
                      + WireTextToInt64(c.attribute("zOrder").value(), 0));
        sum += double(r.ReadXmlString("text").size());
        sum += double(r.ReadXmlInteger("textSize"));
        sum += double(r.ReadXmlColor("color") & 0xFF) + double(r.ReadXmlColor("borderColor") & 0xFF);
        // MakePage writes no canMove or rotation, and isShow just on every seventh control, so
        // these reads also cover absent values.
        sum += r.ReadXmlBoolean("locked") + r.ReadXmlBoolean("isShow") + r.ReadXmlBoolean("canMove");
        sum += double(r.ReadXmlFloat("opacity")) + double(r.ReadXmlFloat("rotation"));
        sum += double(int(r.ReadXmlEnum<THoriAlign>("textAlign")));
        TRange radius(0, 0, 100, 1);
        r.ReadXmlRange("radius", radius);
        TColorValue fill;
        r.ReadXmlFill("color", fill);
        sum += double(radius.Value()) + double(fill.Color & 1);
    }
    return sum;
}

double ParseSeconds()
{
    // Measured once and kept. The best of five drops runs slowed by other work, and also a first
    // run that had to generate the page; 1e9 is merely a start value above any real time.
    static const double seconds = [] {
        double best = 1e9;
        for (int k = 0; k < 5; ++k) {
            pugi::xml_document doc;
            const auto t0 = std::chrono::steady_clock::now();
            doc.load_buffer(Page().data(), Page().size());
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return best;
    }();
    return seconds;
}

void BM_ParsePage(benchmark::State& state)
{
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(Page().data(), Page().size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Page().size()));
}
BENCHMARK(BM_ParsePage)->Unit(benchmark::kMillisecond);

void BM_ReadTypedValues(benchmark::State& state)
{
    // Parsed outside the timed loop and kept alive through it, because pugixml nodes are handles
    // into their document.
    pugi::xml_document doc;
    doc.load_buffer(Page().data(), Page().size());
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(ReadAll(doc));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["controls"] = kControls;
    // Mean seconds per pass over the best parse time: 30 ms against 20 ms gives 1.5. ParseSeconds
    // is called after the loop, so its parsing stays out of the measured time.
    state.counters["x_parse_time"] = (total / double(state.iterations())) / ParseSeconds();
}
BENCHMARK(BM_ReadTypedValues)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the built-in defaults are a Qt resource
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
