#!/usr/bin/python3
# Writes the data file fixtures in fixtures/: the same small data set as a worksheet file, as
# CSV and TSV in wide and long layout, as .xlsx written by openpyxl and .ods written by odfpy;
# the edge cases of each format and the forms other writers produce; files that must be
# refused, damaged or hostile ones among them; and the chicks' weights that
# make_fixtures.R writes, as pandas and a spreadsheet program write them. The tests only read
# the result; regenerating it needs Debian's python3-openpyxl, python3-odf and python3-pandas,
# so run it with Debian's own Python, from this folder, after make_fixtures.R:
#   Rscript make_fixtures.R && /usr/bin/python3 make_fixtures.py
# The .xlsx and .ods edge cases are written as XML parts by hand (zipfile), so that each holds
# exactly the construct it tests: a writer library would choose for us.
import io
import os
import zipfile

import openpyxl
from odf.opendocument import OpenDocumentSpreadsheet
from odf.table import Table, TableCell, TableRow
from odf.text import P

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "fixtures")

# The typical data: 3 conditions, 6 subjects (ids are not part of a worksheet).
LABELS = ["前", "中", "後"]
SUBJECTS = ["s01", "s02", "s03", "s04", "s05", "s06"]
VALUES = [
    ["1", "2", "5"],
    ["2", "4", "5"],
    ["3", "3", "9"],
    ["4", "4.5", "6"],
    ["2.25", "3.5", "7.75"],
    ["5", "6", "8"],
]


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def number(text):
    return int(text) if text.isdigit() else float(text)


def worksheet_file():
    lines = [str(len(LABELS) - 1), str(len(SUBJECTS))]
    for c, label in enumerate(LABELS):
        lines.append(label)
        lines += [row[c] for row in VALUES]
    write("typical.txt", "".join(line + "\r\n" for line in lines).encode("cp932"))


def wide_rows():
    yield ["被験者"] + LABELS
    for subject, row in zip(SUBJECTS, VALUES):
        yield [subject] + row


def long_rows():
    # Condition by condition, as experiment software often writes them.
    yield ["subject", "condition", "score"]
    for c, label in enumerate(LABELS):
        for subject, row in zip(SUBJECTS, VALUES):
            yield [subject, label, row[c]]


def text_files():
    write("typical_wide.csv", "".join(",".join(r) + "\r\n" for r in wide_rows()).encode())
    write("typical_long.csv", "".join(",".join(r) + "\n" for r in long_rows()).encode())
    write("typical_wide.tsv", "".join("\t".join(r) + "\n" for r in wide_rows()).encode())
    # Shift-JIS, with a BOM-less header of characters only Shift-JIS (cp932) has forms for,
    # quoted fields and CR line ends.
    sjis = '番号,"条件Ａ","ｶﾅ ""半角""","波～ダッシュ"\r1,1,2,5\r2,2,4,5\r3,3,3,9\r'
    write("shift_jis.csv", sjis.encode("cp932"))
    # Semicolons and decimal commas, as a spreadsheet in a German or French locale saves it,
    # with a UTF-8 byte order mark.
    comma = "\ufeffID;A;B\n1;1,5;2\n2;2;4,25\n3;3;3\n"
    write("decimal_comma.csv", comma.encode())
    # Long: s2 never has c3, s3 has two trials of c1 (mean 4), and an empty value for s1 c2.
    gaps = (
        "id,cond,rt,note\n"
        "s1,c1,1,x\n"
        "s1,c2,,missing\n"
        "s1,c3,3,x\n"
        "s2,c2,5,x\n"
        "s2,c1,4,x\n"
        "s3,c1,3,first\n"
        "s3,c3,6,x\n"
        "s3,c1,5,second\n"
        "s3,c2,2,x\n"
    )
    write("long_gaps_trials.csv", gaps.encode())


def openpyxl_files():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "データ"
    for i, r in enumerate(wide_rows()):
        ws.append(r if i == 0 else [r[0]] + [number(v) for v in r[1:]])
    wb.create_sheet("空")
    wb.save(os.path.join(OUT, "typical_wide.xlsx"))

    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "long"
    for i, r in enumerate(long_rows()):
        ws.append(r if i == 0 else [r[0], r[1], number(r[2])])
    wb.save(os.path.join(OUT, "typical_long.xlsx"))

    # openpyxl keeps formulas without their results: a file with no cached value.
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(["A", "B"])
    ws.append([1, 2])
    ws.append([3, "=A2+A3"])
    wb.save(os.path.join(OUT, "no_cached_value.xlsx"))


def odfpy_files():
    def sheet(name, rows):
        table = Table(name=name)
        for row in rows:
            tr = TableRow()
            for v in row:
                if v and (v[0].isdigit()):
                    cell = TableCell(valuetype="float", value=v)
                else:
                    cell = TableCell(valuetype="string")
                cell.addElement(P(text=v))
                tr.addElement(cell)
            table.addElement(tr)
        return table

    doc = OpenDocumentSpreadsheet()
    doc.spreadsheet.addElement(sheet("wide", list(wide_rows())))
    doc.spreadsheet.addElement(sheet("long", list(long_rows())))
    doc.save(os.path.join(OUT, "typical.ods"))


# Hand-written parts: an .xlsx with one sheet per edge case.
XLSX_NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"


def xlsx(sheets, shared, date1904=False, extra=None, compression=None):
    """sheets: [(name, sheetData xml)]; shared: [si xml]; extra: parts that replace the usual
    ones (None: left out); compression: {part: zipfile method} where not deflated."""
    parts = {}
    parts["[Content_Types].xml"] = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        "</Types>"
    )
    parts["_rels/.rels"] = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        f'<Relationship Id="rId1" Type="{REL_NS}/officeDocument" Target="xl/workbook.xml"/>'
        "</Relationships>"
    )
    rels = [
        f'<Relationship Id="rS" Type="{REL_NS}/sharedStrings" Target="sharedStrings.xml"/>',
        f'<Relationship Id="rY" Type="{REL_NS}/styles" Target="/xl/styles.xml"/>',
    ]
    entries = []
    for i, (name, data) in enumerate(sheets, start=1):
        rels.append(f'<Relationship Id="r{i}" Type="{REL_NS}/worksheet" Target="worksheets/sheet{i}.xml"/>')
        entries.append(f'<sheet name="{name}" sheetId="{i}" r:id="r{i}"/>')
        parts[f"xl/worksheets/sheet{i}.xml"] = (
            f'<?xml version="1.0" encoding="UTF-8"?><worksheet {XLSX_NS}><sheetData>{data}</sheetData></worksheet>'
        )
    parts["xl/_rels/workbook.xml.rels"] = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        + "".join(rels) + "</Relationships>"
    )
    parts["xl/workbook.xml"] = (
        f'<?xml version="1.0" encoding="UTF-8"?><workbook {XLSX_NS} xmlns:r="{REL_NS}">'
        + (f'<workbookPr date1904="1"/>' if date1904 else "<workbookPr/>")
        + "<sheets>" + "".join(entries) + "</sheets></workbook>"
    )
    # Styles: 0 general, 1 built-in date (14), 2 custom date, 3 custom number with an "E", 4
    # custom number with a quoted "d".
    parts["xl/styles.xml"] = (
        f'<?xml version="1.0" encoding="UTF-8"?><styleSheet {XLSX_NS}>'
        '<numFmts count="3"><numFmt numFmtId="164" formatCode="yyyy/mm/dd"/>'
        '<numFmt numFmtId="165" formatCode="0.00E+00"/>'
        '<numFmt numFmtId="166" formatCode="&quot;day &quot;0"/></numFmts>'
        '<cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/>'
        '<xf numFmtId="165"/><xf numFmtId="166"/></cellXfs></styleSheet>'
    )
    parts["xl/sharedStrings.xml"] = (
        f'<?xml version="1.0" encoding="UTF-8"?><sst {XLSX_NS}>' + "".join(shared) + "</sst>"
    )
    parts.update(extra or {})
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            if text is not None:
                z.writestr(name, text.encode() if isinstance(text, str) else text,
                           compress_type=(compression or {}).get(name))
    return buffer.getvalue()


def handwritten_xlsx():
    shared = [
        "<si><t>前</t></si>",
        # A label in runs with a phonetic guide, which is not part of it.
        '<si><r><t>中</t></r><r><t xml:space="preserve">間 </t></r><rPh sb="0" eb="1"><t>チュウ</t></rPh></si>',
        "<si><t>id</t></si>",
    ]
    cells = (
        # Row 1: shared, shared with runs, an inline string; column B skipped on purpose
        # in row 3 below.
        '<row r="1"><c r="A1" t="s"><v>2</v></c><c r="B1" t="s"><v>0</v></c>'
        '<c r="C1" t="s"><v>1</v></c><c r="D1" t="inlineStr"><is><t>後</t></is></c></row>'
        # A styled empty row in between, and cells with styles that are numbers.
        '<row r="2"><c r="A2" s="3"/></row>'
        '<row r="3"><c r="A3" t="inlineStr"><is><t>p1</t></is></c><c r="B3" s="3"><v>1.5</v></c>'
        '<c r="C3" s="4"><v>2</v></c><c r="D3"><f>1+2</f><v>3</v></c></row>'
        '<row r="4"><c r="A4" t="str"><f>"p"&amp;"2"</f><v>p2</v></c><c r="B4"><v>0.1</v></c>'
        '<c r="D4"><v>4</v></c></row>'
    )
    date_value = (
        '<row r="1"><c r="A1" t="inlineStr"><is><t>A</t></is></c><c r="B1" t="inlineStr"><is><t>B</t></is></c></row>'
        '<row r="2"><c r="A2"><v>1</v></c><c r="B2" s="2"><v>45306</v></c></row>'
    )
    iso_date_value = (
        '<row r="1"><c r="A1" t="inlineStr"><is><t>A</t></is></c></row>'
        '<row r="2"><c r="A2" t="d"><v>2024-01-15T00:00:00</v></c></row>'
    )
    boolean_value = (
        '<row r="1"><c r="A1" t="inlineStr"><is><t>A</t></is></c></row>'
        '<row r="2"><c r="A2" t="b"><v>1</v></c></row>'
    )
    error_value = (
        '<row r="1"><c r="A1" t="inlineStr"><is><t>A</t></is></c></row>'
        '<row r="2"><c r="A2" t="e"><f>1/0</f><v>#DIV/0!</v></c></row>'
    )
    # Long, the conditions dates (built-in format 14): labels written as ISO dates.
    date_labels = (
        '<row r="1"><c r="A1" t="inlineStr"><is><t>id</t></is></c><c r="B1" t="inlineStr"><is><t>day</t></is></c>'
        '<c r="C1" t="inlineStr"><is><t>v</t></is></c></row>'
        '<row r="2"><c r="A2"><v>1</v></c><c r="B2" s="1"><v>45306</v></c><c r="C2"><v>10</v></c></row>'
        '<row r="3"><c r="A3"><v>1</v></c><c r="B3" s="1"><v>45307.5</v></c><c r="C3"><v>12</v></c></row>'
    )
    write("cells.xlsx", xlsx([
        ("Typical", cells),
        ("DateValue", date_value),
        ("IsoDateValue", iso_date_value),
        ("BooleanValue", boolean_value),
        ("ErrorValue", error_value),
        ("DateLabels", date_labels),
    ], shared))
    # The 1904 date system: serial 0 is 1904-01-01.
    write("date1904.xlsx", xlsx([("S", date_labels)], shared, date1904=True))
    # Damage: a shared string index beyond the table, rows out of order, a document type
    # declaration with an entity.
    write("bad_shared_index.xlsx", xlsx([("S", '<row r="1"><c r="A1" t="s"><v>9</v></c></row>')], shared))
    write("rows_out_of_order.xlsx", xlsx([("S", '<row r="2"><c r="A2"><v>1</v></c></row><row r="1"><c r="A1"><v>1</v></c></row>')], shared))
    doctype = ('<?xml version="1.0"?><!DOCTYPE w [<!ENTITY e "x">]>'
               f'<worksheet {XLSX_NS}><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&e;</t></is></c></row></sheetData></worksheet>')
    write("doctype.xlsx", xlsx([("S", "")], shared, extra={"xl/worksheets/sheet1.xml": doctype}))
    # A sheet part of about 3 MiB of blanks that deflates to a few kilobytes: a bomb for a
    # budget of 1 MiB.
    bomb = (f'<?xml version="1.0" encoding="UTF-8"?><worksheet {XLSX_NS}><sheetData>'
            + " " * (3 << 20) + '<row r="1"><c r="A1"><v>1</v></c></row></sheetData></worksheet>')
    write("bomb.xlsx", xlsx([("S", "")], shared, extra={"xl/worksheets/sheet1.xml": bomb}))
    write("not_a_zip.xlsx", b"A,B\r\n1,2\r\n")


ODS_NS = (
    'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
    'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
    'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
    'xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" '
    'xmlns:dc="http://purl.org/dc/elements/1.1/"'
)


def ods(tables):
    body = "".join(f'<table:table table:name="{name}">{rows}</table:table>' for name, rows in tables)
    content = (f'<?xml version="1.0" encoding="UTF-8"?><office:document-content {ODS_NS}>'
               f"<office:body><office:spreadsheet>{body}</office:spreadsheet></office:body>"
               "</office:document-content>")
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), b"application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", content.encode())
    return buffer.getvalue()


def handwritten_ods():
    def s(text):
        return f'<table:table-cell office:value-type="string"><text:p>{text}</text:p></table:table-cell>'

    def f(value):
        return f'<table:table-cell office:value-type="float" office:value="{value}"><text:p>{value}</text:p></table:table-cell>'

    typical = (
        # A label with two spaces (text:s), a span and an annotation that is not part of it.
        "<table:table-row>" + s("前")
        + '<table:table-cell office:value-type="string"><text:p>中<text:s text:c="2"/><text:span>間</text:span>'
          '<office:annotation><dc:creator>x</dc:creator><text:p>注</text:p></office:annotation></text:p></table:table-cell>'
        + s("後") + "</table:table-row>"
        # A row of two, a cell of two columns, a percentage.
        + '<table:table-row table:number-rows-repeated="2">'
        + '<table:table-cell office:value-type="float" office:value="1" table:number-columns-repeated="2"><text:p>1</text:p></table:table-cell>'
        + '<table:table-cell office:value-type="percentage" office:value="0.5"><text:p>50%</text:p></table:table-cell>'
        + "</table:table-row>"
        # A formula's cached value, an empty cell, and the million empty rows a document ends in.
        + "<table:table-row>"
        + '<table:table-cell table:formula="of:=1+1" office:value-type="float" office:value="2"><text:p>2</text:p></table:table-cell>'
        + "<table:table-cell/>" + f("3") + "</table:table-row>"
        + '<table:table-row table:number-rows-repeated="1048570"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>'
    )
    formula = '<table:table-row>' + s("A") + '</table:table-row><table:table-row><table:table-cell table:formula="of:=1+1"/></table:table-row>'
    error = ('<table:table-row>' + s("A") + '</table:table-row><table:table-row>'
             '<table:table-cell table:formula="of:=1/0" office:value-type="float" office:value="0" calcext:value-type="error"><text:p>#DIV/0!</text:p></table:table-cell></table:table-row>')
    date = ('<table:table-row>' + s("A") + '</table:table-row><table:table-row>'
            '<table:table-cell office:value-type="date" office:date-value="2024-01-15"><text:p>2024/1/15</text:p></table:table-cell></table:table-row>')
    write("cells.ods", ods([("Typical", typical), ("Formula", formula), ("Error", error), ("Date", date)]))


# The markup a long run of text is cut around, in every place a cut could go wrong: references,
# CR LF, multibyte characters, CDATA sections, comments and processing instructions, a '>' and
# quotes inside attribute values; and parts in UTF-16 (with and without a byte order mark) and
# in a declared Shift_JIS, which are handed to the XML reader as they are. The tests read them with runs cut every byte or few bytes.
def cut_markup_files():
    shared = [
        '<si><t xml:space="preserve">a&amp;b&lt;c&#x41;&#12354;前\r\nx]]&gt;y</t></si>',
        "<si><t><![CDATA[<c>&amp;]]]]><![CDATA[>前後]]></t></si>",
        "<si><r><t>r1</t></r><!-- a comment with <c> & ]]> --><r><t>r2</t></r><rPh><t>ふりがな</t></rPh></si>",
    ]
    markup = (
        "<!-- before the rows: <row> & --><?pi a > b?>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\" x='q\">&amp;'><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"s\"><v>2</v></c>"
        "<c r=\"D1\" t=\"inlineStr\"><is><t>in&#x9;line\r\n\r\rtext</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\"><v> 1.5 </v></c><c r=\"B2\"><v><![CDATA[2]]></v></c>"
        "<c r=\"C2\"><v>3<!--x-->0<?p q?>0</v></c><c r=\"D2\"><v>&#x3000;4&#xA0;</v></c></row>"
    )
    utf16 = (f'<?xml version="1.0" encoding="UTF-16"?><worksheet {XLSX_NS}><sheetData>'
             '<row r="1"><c r="A1" t="inlineStr"><is><t>前&amp;後 é</t></is></c></row></sheetData></worksheet>')
    # Shift-JIS, whose second bytes may be ASCII (0x5C in 表, 能 and ソ): no cut may fall there.
    shift_jis = (f'<?xml version="1.0" encoding="Shift_JIS"?><worksheet {XLSX_NS}><sheetData>'
                 '<row r="1"><c r="A1" t="inlineStr"><is><t>表示能力ソフト &amp; 前</t></is></c></row></sheetData></worksheet>')
    write("cut_markup.xlsx", xlsx(
        [("Markup", markup), ("Utf16", ""), ("ShiftJis", ""), ("Utf16NoBom", "")], shared,
        extra={"xl/worksheets/sheet2.xml": utf16.encode("utf-16"),
               "xl/worksheets/sheet3.xml": shift_jis.encode("cp932"),
               "xl/worksheets/sheet4.xml": utf16.encode("utf-16-le")}))

    paragraph = (
        '<table:table-row><table:table-cell office:value-type="string"><text:p>a&amp;b<![CDATA[<x>]]>c'
        '<text:s text:c="2"/>d<text:span>前&#12354;</text:span>\r\n<!-- n --></text:p><text:p>second</text:p>'
        '</table:table-cell><table:table-cell office:value-type="string" office:string-value="a&gt;b>c">'
        '<text:p>shown</text:p></table:table-cell>'
        '<table:table-cell office:value-type="float" office:value="2.5"><text:p>2,5<?pi > ?></text:p></table:table-cell>'
        "</table:table-row>"
    )
    write("cut_markup.ods", ods([("Markup", paragraph)]))


# Cells whose text is 3 MiB, to be refused at a limit of 1 MiB before a budget of 2 MiB runs
# out, and read at a limit of 3 MiB.
def long_cell_files():
    long = "x" * (3 << 20)
    write("long_cells.xlsx", xlsx([
        ("Inline", f'<row r="1"><c r="A1" t="inlineStr"><is><t>{long}</t></is></c></row>'),
        ("Value", f'<row r="1"><c r="A1"><v>1</v></c><c r="B1" t="str"><v>{long}</v></c></row>'),
    ], []))
    write("long_shared.xlsx", xlsx([("S", '<row r="1"><c r="A1" t="s"><v>0</v></c></row>')],
                                   [f"<si><r><t>{long[:1 << 20]}</t></r><r><t>{long[(1 << 20):]}</t></r></si>"]))
    spaces = '<text:s text:c="65536"/>' * 48
    # Spaces first: its XML is short, so reading on to the second table stays within the budget.
    write("long_cells.ods", ods([
        ("Spaces", f'<table:table-row><table:table-cell/><table:table-cell><text:p>{spaces}</text:p></table:table-cell></table:table-row>'),
        ("Paragraph", f'<table:table-row><table:table-cell office:value-type="string"><text:p>{long}</text:p></table:table-cell></table:table-row>'),
    ]))


# The chicks' weights of make_fixtures.R (fixtures/r_long.csv, so run that first) as pandas
# writes them, and as a sheet typed into a spreadsheet program: every file must read as
# fixtures/chick_weight.txt. LibreOffice is not part of the build machine, so its .ods and
# .xlsx are written by odfpy and openpyxl the way it writes them: the times as number cells in
# the first row, the chicks' numbers as number cells in the first column.
def writer_files():
    import pandas

    long = pandas.read_csv(os.path.join(OUT, "r_long.csv"))
    wide = long.pivot(index="Chick", columns="Time", values="weight")
    wide.to_csv(os.path.join(OUT, "pandas_pivot.csv"))  # Chick,0,2,...
    wide.to_csv(os.path.join(OUT, "pandas_pivot_no_index.csv"), index=False)  # 0,2,...
    wide.reset_index().to_csv(os.path.join(OUT, "pandas_pivot_reset_index.csv"))  # ,Chick,0,...
    melted = wide.reset_index().melt(id_vars="Chick", var_name="Time", value_name="weight")
    melted.to_csv(os.path.join(OUT, "pandas_melt.csv"), index=False)  # Chick,Time,weight
    melted.to_csv(os.path.join(OUT, "pandas_melt_index.csv"))  # ,Chick,Time,weight

    header = ["Chick"] + [int(t) for t in wide.columns]
    rows = [[int(chick)] + [int(w) for w in wide.loc[chick]] for chick in wide.index]
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Sheet1"
    ws.append(header)
    for row in rows:
        ws.append(row)
    wb.save(os.path.join(OUT, "spreadsheet_chick_weight.xlsx"))

    doc = OpenDocumentSpreadsheet()
    table = Table(name="Sheet1")
    for row in [header] + rows:
        tr = TableRow()
        for v in row:
            if isinstance(v, int):
                cell = TableCell(valuetype="float", value=v)
            else:
                cell = TableCell(valuetype="string")
            cell.addElement(P(text=str(v)))
            tr.addElement(cell)
        table.addElement(tr)
    doc.spreadsheet.addElement(table)
    doc.save(os.path.join(OUT, "spreadsheet_chick_weight.ods"))


# A factorial design, afex's obk.long as make_fixtures.R writes it (so run that first), typed
# into a spreadsheet program: the long table as .xlsx and the wide one as .ods, numbers in number
# cells (the ids and hours too), texts in string cells. Both must read as fixtures/r_obk.txt.
def design_files():
    import pandas

    def cells(frame):
        yield list(frame.columns)
        for row in frame.itertuples(index=False):
            yield [v.item() if hasattr(v, "item") else v for v in row]

    long = pandas.read_csv(os.path.join(OUT, "r_obk_long.csv"))
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "obk.long"
    for row in cells(long):
        ws.append(row)
    wb.save(os.path.join(OUT, "obk_long.xlsx"))

    wide = pandas.read_csv(os.path.join(OUT, "r_obk_wide.csv"))
    doc = OpenDocumentSpreadsheet()
    table = Table(name="obk")
    for row in cells(wide):
        tr = TableRow()
        for v in row:
            if isinstance(v, (int, float)):
                cell = TableCell(valuetype="float", value=v)
            else:
                cell = TableCell(valuetype="string")
            cell.addElement(P(text=str(v)))
            tr.addElement(cell)
        table.addElement(tr)
    doc.spreadsheet.addElement(table)
    doc.save(os.path.join(OUT, "obk_wide.ods"))


# .xlsx forms that writers produce and the files above lack, and the refused and damaged files
# users meet. Helpers for cells: an inline string, a number (with a style), a formula (its
# cached value, if any, and type).
def inline(ref, text):
    return f'<c r="{ref}" t="inlineStr"><is><t>{text}</t></is></c>'


def num(ref, value, style=None):
    s = "" if style is None else f' s="{style}"'
    return f'<c r="{ref}"{s}><v>{value}</v></c>'


def formula(ref, text, cached=None, kind=None):
    t = "" if kind is None else f' t="{kind}"'
    v = "" if cached is None else f"<v>{cached}</v>"
    return f'<c r="{ref}"{t}><f>{text}</f>{v}</c>'


def row(number, *cells):
    return f'<row r="{number}">{"".join(cells)}</row>'


def xlsx_form_files():
    shared = [
        # Runs with their formatting, as a spreadsheet program writes a label partly in bold.
        '<si><r><rPr><b/><sz val="11"/></rPr><t>B</t></r><r><rPr><i/></rPr><t xml:space="preserve"> (ms)</t></r></si>',
        # A Japanese spreadsheet's string with its phonetic properties.
        '<si><t>id</t><phoneticPr fontId="1"/></si>',
        "<si><t>1234.5679</t></si>",
    ]
    # Rows and cells without references, as streaming writers leave them out, with the
    # extensions (<extLst>) a row and a cell may carry; a cell given without a value, and a
    # formula whose result is an empty text.
    no_references = (
        '<row><c t="s"><v>1</v></c><c t="inlineStr"><is><t>A</t></is></c><c t="s"><v>0</v></c>'
        '<extLst><ext uri="{x}"><y/></ext></extLst></row>'
        '<row><c t="inlineStr"><is><t>s1</t></is></c><c><v>1</v><extLst><ext uri="{x}"/></extLst></c><c><v>2</v></c></row>'
        '<row><c t="inlineStr"><is><t>s2</t></is></c><c/><c><v>4</v></c></row>'
        '<row><c t="inlineStr"><is><t>s3</t></is></c><c t="str"><f>IF(1,"","x")</f><v></v></c><c><v>6</v></c></row>'
    )
    # Long, numbers stored as texts (a shared string and inline strings), trials averaged.
    text_numbers = (
        row(1, inline("A1", "id"), inline("B1", "cond"), inline("C1", "rt"))
        + row(2, inline("A2", "p1"), inline("B2", "a"), inline("C2", "1234.5678"))
        + row(3, inline("A3", "p1"), inline("B3", "a"), '<c r="C3" t="s"><v>2</v></c>')
        + row(4, inline("A4", "p1"), inline("B4", "b"), inline("C4", "7"))
    )
    # Long, the condition a boolean (with feedback or without).
    boolean_conditions = (
        row(1, inline("A1", "id"), inline("B1", "feedback"), inline("C1", "v"))
        + row(2, inline("A2", "p1"), '<c r="B2" t="b"><v>1</v></c>', num("C2", 1))
        + row(3, inline("A3", "p1"), '<c r="B3" t="b"><v>0</v></c>', num("C3", 2))
        + row(4, inline("A4", "p2"), '<c r="B4" t="b"><v>1</v></c>', num("C4", 3))
        + row(5, inline("A5", "p2"), '<c r="B5" t="b"><v>0</v></c>', num("C5", 4))
    )
    # A diary: the first column the days (built-in date format 14), read as the subjects' ids.
    date_ids = (
        row(1, inline("A1", "day"), inline("B1", "A"), inline("C1", "B"))
        + row(2, num("A2", 45306, 1), num("B2", 1), num("C2", 2))
        + row(3, num("A3", 45307, 1), num("B3", 3), num("C3", 4))
    )
    # Long, with trials to average: values longer than a slot holds, and a condition's trials
    # far apart.
    long_trials = (
        row(1, inline("A1", "id"), inline("B1", "cond"), inline("C1", "rt"))
        + row(2, inline("A2", "p1"), inline("B2", "a"), num("C2", "1234.5678"))
        + row(3, inline("A3", "p1"), inline("B3", "b"), num("C3", 600))
        + row(4, inline("A4", "p1"), inline("B4", "a"), num("C4", "1234.5679"))
        + row(5, inline("A5", "p2"), inline("B5", "a"), num("C5", 2))
        + row(6, inline("A6", "p2"), inline("B6", "b"), num("C6", "601.5"))
        + row(7, inline("A7", "p2"), inline("B7", "b"), num("C7", 600))
    )
    # Styles as a spreadsheet program writes them: fonts, fills and borders, and cell styles
    # with their alignment; style 1 is a date (built-in format 14).
    styles = (
        f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><styleSheet {XLSX_NS}>'
        '<numFmts count="1"><numFmt numFmtId="164" formatCode="0.0"/></numFmts>'
        '<fonts count="1"><font><sz val="11"/><name val="Yu Gothic"/></font></fonts>'
        '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
        '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
        '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
        '<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
        '<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1">'
        '<alignment horizontal="center" vertical="center"/></xf>'
        '<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1">'
        '<alignment horizontal="right"/><protection locked="0"/></xf></cellXfs>'
        '<cellStyles count="1"><cellStyle name="標準" xfId="0" builtinId="0"/></cellStyles>'
        "</styleSheet>")
    write("forms.xlsx", xlsx([
        ("NoReferences", no_references),
        ("DateIds", date_ids),
        ("LongTrials", long_trials),
        ("BooleanConditions", boolean_conditions),
        ("TextNumbers", text_numbers),
    ], shared, extra={"xl/styles.xml": styles}))

    # Formulas without their results and formulas' errors where a label, a group or a key
    # must be, and trials whose values are no numbers.
    def long_header(*names):
        return row(1, *(inline(chr(ord("A") + i) + "1", n) for i, n in enumerate(names)))
    write("formulas.xlsx", xlsx([
        ("FormulaLabel", row(1, inline("A1", "A"), formula("B1", '"B"&amp;1', kind="str"))
         + row(2, num("A2", 1), num("B2", 2))),
        ("ErrorGroup", row(1, inline("A1", "id"), inline("B1", "g"), inline("C1", "A"))
         + row(2, inline("A2", "s1"), inline("B2", "M"), num("C2", 1))
         + row(3, inline("A3", "s2"), formula("B3", "NA()", "#N/A", "e"), num("C3", 2))),
        ("FormulaGroup", row(1, inline("A1", "id"), inline("B1", "g"), inline("C1", "A"))
         + row(2, inline("A2", "s1"), formula("B2", "D2"), num("C2", 1))),
        ("TrialBoolean", long_header("id", "cond", "v")
         + row(2, inline("A2", "p1"), inline("B2", "a"), num("C2", 1))
         + row(3, inline("A3", "p1"), inline("B3", "a"), '<c r="C3" t="b"><v>1</v></c>')),
        ("TrialText", long_header("id", "cond", "v")
         + row(2, inline("A2", "p1"), inline("B2", "a"), num("C2", 1))
         + row(3, inline("A3", "p1"), inline("B3", "a"), inline("C3", "not measured"))),
        ("TrialDate", long_header("id", "cond", "v")
         + row(2, inline("A2", "p1"), inline("B2", "a"), num("C2", 45306, 1))
         + row(3, inline("A3", "p1"), inline("B3", "a"), num("C3", 5))),
        ("FormulaSubject", long_header("id", "cond", "v")
         + row(2, formula("A2", '"p"&amp;1'), inline("B2", "a"), num("C2", 1))),
        ("FormulaValue", long_header("id", "cond", "v")
         + row(2, inline("A2", "p1"), inline("B2", "a"), formula("C2", "D2*2"))),
        ("ErrorGroupLong", long_header("id", "g", "cond", "v")
         + row(2, inline("A2", "p1"), formula("B2", "NA()", "#N/A", "e"), inline("C2", "a"), num("D2", 1))),
        ("FormulaLevel", long_header("id", "phase", "hour", "v")
         + row(2, inline("A2", "p1"), formula("B2", "E2"), num("C2", 1), num("D2", 1))),
    ], []))

    # Damage: a part cut short, an element inside a value, cells out of order or beyond the
    # sheet's columns, a reference without a row, a row beyond the sheet's rows.
    truncated = (f'<?xml version="1.0" encoding="UTF-8"?><worksheet {XLSX_NS}><sheetData>'
                 + row(1, num("A1", 1)) + '<row r="2"><c r="A2"><v>2')
    write("damaged.xlsx", xlsx([
        ("Truncated", ""),
        ("ElementInValue", row(1, '<c r="A1"><v>1<b/></v></c>')),
        ("CellsOutOfOrder", row(1, num("B1", 1), num("A1", 2))),
        ("BeyondColumns", row(1, num("XFE1", 1))),
        ("NoRowNumber", row(1, num("A", 1))),
        ("BeyondRows", row(1048577, num("A1048577", 1))),
        ("SharedIndexText", row(1, '<c r="A1" t="s"><v>x</v></c>')),
    ], [], extra={"xl/worksheets/sheet1.xml": truncated}))

    # A workbook whose first sheet is a chart, with a sheet of no part and styles named but
    # missing; one without sheets.
    chart = (f'<?xml version="1.0" encoding="UTF-8"?><workbook {XLSX_NS} xmlns:r="{REL_NS}"><sheets>'
             '<sheet name="Chart1" sheetId="1" r:id="rC"/><sheet name="Data" sheetId="2" r:id="r1"/>'
             '<sheet name="Orphan" sheetId="3" r:id="rO"/></sheets></workbook>')
    chart_rels = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        f'<Relationship Id="rC" Type="{REL_NS}/chartsheet" Target="chartsheets/sheet1.xml"/>'
        f'<Relationship Id="r1" Type="{REL_NS}/worksheet" Target="worksheets/sheet1.xml"/>'
        f'<Relationship Id="rY" Type="{REL_NS}/styles" Target="styles.xml"/>'
        "</Relationships>")
    write("chart_first.xlsx", xlsx([("Data", row(1, inline("A1", "A")) + row(2, num("A2", 1)))], [],
                                   extra={"xl/workbook.xml": chart,
                                          "xl/_rels/workbook.xml.rels": chart_rels,
                                          "xl/styles.xml": None,
                                          "xl/chartsheets/sheet1.xml": f'<chartsheet {XLSX_NS}/>'}))
    write("no_sheets.xlsx", xlsx([], [], extra={
        "xl/workbook.xml": f'<?xml version="1.0"?><workbook {XLSX_NS}><sheets/></workbook>'}))

    # The package's parts found by relationships written in other ways: no _rels/.rels (the
    # workbook where it usually is), targets with "." and ".." (one climbing above the
    # package's root), an external link, a shared strings part named but missing; and the 1904
    # date system written as "true".
    rels = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        f'<Relationship Id="rX" Type="{REL_NS}/hyperlink" Target="https://example.org/" TargetMode="External"/>'
        f'<Relationship Id="rS" Type="{REL_NS}/sharedStrings" Target="sharedStrings.xml"/>'
        f'<Relationship Id="rY" Type="{REL_NS}/styles" Target="./styles.xml"/>'
        f'<Relationship Id="r1" Type="{REL_NS}/worksheet" Target="../../xl/worksheets/data.xml"/>'
        "</Relationships>")
    workbook = (f'<?xml version="1.0" encoding="UTF-8"?><workbook {XLSX_NS} xmlns:r="{REL_NS}">'
                '<workbookPr date1904="true"/><sheets><sheet name="Days" sheetId="1" r:id="r1"/></sheets></workbook>')
    days = (f'<?xml version="1.0" encoding="UTF-8"?><worksheet {XLSX_NS}><sheetData>'
            + row(1, inline("A1", "id"), inline("B1", "day"), inline("C1", "v"))
            + row(2, num("A2", 1), num("B2", 45306, 1), num("C2", 10))
            + row(3, num("A3", 1), num("B3", "45307.5", 1), num("C3", 12))
            + "</sheetData></worksheet>")
    write("relative_parts.xlsx", xlsx([], [], extra={
        "_rels/.rels": None, "xl/sharedStrings.xml": None, "xl/workbook.xml": workbook,
        "xl/_rels/workbook.xml.rels": rels, "xl/worksheets/data.xml": days}))

    # Parts with a UTF-8 byte order mark (as .NET writers write them), without an XML
    # declaration after a line end, with a processing instruction first, with the declaration
    # in single quotes naming "utf8" (as Python's ElementTree writes it, but for the name), and
    # in UTF-16 big-endian with and without a byte order mark.
    def sheet_part(text, declaration='<?xml version="1.0" encoding="UTF-8"?>'):
        return (f'{declaration}<worksheet {XLSX_NS}><sheetData>'
                + row(1, inline("A1", text)) + "</sheetData></worksheet>")
    write("encodings.xlsx", xlsx(
        [("Bom", ""), ("NoDeclaration", ""), ("Utf16Be", ""), ("Instruction", ""),
         ("SingleQuotes", ""), ("Utf16BeNoBom", "")], [],
        extra={"xl/worksheets/sheet1.xml": b"\xef\xbb\xbf" + sheet_part("前 bom").encode(),
               "xl/worksheets/sheet2.xml": sheet_part("前 none", "\r\n").encode(),
               "xl/worksheets/sheet3.xml": b"\xfe\xff" + sheet_part(
                   "前 be", '<?xml version="1.0" encoding="UTF-16"?>').encode("utf-16-be"),
               "xl/worksheets/sheet4.xml": sheet_part(
                   "前 pi", '<?mso-application progid="Excel.Sheet"?>').encode(),
               "xl/worksheets/sheet5.xml": sheet_part(
                   "前 quotes", "<?xml version='1.0' encoding='utf8'?>").encode(),
               "xl/worksheets/sheet6.xml": sheet_part(
                   "前 be", '<?xml version="1.0" encoding="UTF-16BE"?>').encode("utf-16-be")}))

    # A sheet part compressed with a method the zip reader lacks (LZMA), and one whose bytes
    # do not match its checksum (one digit changed after the zip was written).
    write("lzma_part.xlsx", xlsx([("S", row(1, num("A1", 1)))], [],
                                 compression={"xl/worksheets/sheet1.xml": zipfile.ZIP_LZMA}))
    stored = xlsx([("S", row(1, inline("A1", "A")) + row(2, num("A2", 12345)))], [],
                  compression={"xl/worksheets/sheet1.xml": zipfile.ZIP_STORED})
    at = stored.index(b"<v>12345</v>")
    write("bad_checksum.xlsx", stored[:at] + b"<v>12346</v>" + stored[at + len(b"<v>12345</v>"):])


# .ods forms LibreOffice writes and the first fixtures lack, and the refused ones.
def ods_form_files():
    def s(text):
        return f'<table:table-cell office:value-type="string"><text:p>{text}</text:p></table:table-cell>'

    def f(value):
        return f'<table:table-cell office:value-type="float" office:value="{value}"><text:p>{value}</text:p></table:table-cell>'

    def tr(*cells):
        return "<table:table-row>" + "".join(cells) + "</table:table-row>"

    # Column descriptions, header rows repeated on each printed page, a group of rows, merged
    # cells (the covered one empty) and a currency.
    grouped = (
        '<table:table-column table:number-columns-repeated="3"/>'
        "<table:table-header-rows>" + tr(s("id"), s("A"), s("B")) + "</table:table-header-rows>"
        "<table:table-row-group>" + tr(s("s1"), f(1), f(2))
        + tr(s("s2"), '<table:table-cell table:number-columns-spanned="2" office:value-type="float" office:value="3">'
             "<text:p>3</text:p></table:table-cell><table:covered-table-cell/>")
        + "</table:table-row-group>"
        "<table:table-rows>" + tr(s("s3"), '<table:table-cell office:value-type="currency" office:currency="JPY" '
                                 'office:value="4"><text:p>¥4</text:p></table:table-cell>', f(5))
        + "</table:table-rows>"
    )
    time = tr(s("A")) + tr('<table:table-cell office:value-type="time" office:time-value="PT00H01M30S"><text:p>00:01:30</text:p></table:table-cell>')
    boolean = tr(s("A")) + tr('<table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>')
    # Hostile: a value past the 16,384th column, and a row past 2^32 - 1 rows of empty ones.
    too_wide = tr('<table:table-cell table:number-columns-repeated="16384"/>', f(1))
    too_many_rows = ('<table:table-row table:number-rows-repeated="4294967295"><table:table-cell/></table:table-row>'
                     + tr(f(1)))
    # A paragraph's marks: a tab, a line break, a space without a count, two paragraphs, and a
    # value given by an attribute; each cell's text is 3 bytes, its first 2 before the mark.
    marks = [
        ("Tab", "<text:p>ab<text:tab/></text:p>"),
        ("LineBreak", "<text:p>ab<text:line-break/></text:p>"),
        ("Space", "<text:p>ab<text:s/></text:p>"),
        ("Paragraphs", "<text:p>ab</text:p><text:p/>"),
    ]
    def b(value):
        return (f'<table:table-cell office:value-type="boolean" office:boolean-value="{value}">'
                f"<text:p>{value.upper()}</text:p></table:table-cell>")
    # Long, the condition a boolean.
    boolean_conditions = (tr(s("id"), s("feedback"), s("v")) + tr(s("p1"), b("true"), f(1))
                          + tr(s("p1"), b("false"), f(2)))
    tables = [("Grouped", grouped), ("Time", time), ("Boolean", boolean),
              ("BooleanConditions", boolean_conditions),
              ("TooWide", too_wide), ("TooManyRows", too_many_rows)]
    tables += [(name, tr(f'<table:table-cell office:value-type="string">{p}</table:table-cell>'))
               for name, p in marks]
    tables.append(("StringValue", tr('<table:table-cell office:value-type="string" '
                                     'office:string-value="abc"><text:p>shown</text:p></table:table-cell>')))
    write("forms.ods", ods(tables))
    write("no_tables.ods", ods([]))


def main():
    os.makedirs(OUT, exist_ok=True)
    worksheet_file()
    text_files()
    openpyxl_files()
    odfpy_files()
    handwritten_xlsx()
    handwritten_ods()
    cut_markup_files()
    long_cell_files()
    writer_files()
    design_files()
    xlsx_form_files()
    ods_form_files()


if __name__ == "__main__":
    main()
