#!/usr/bin/env python3
"""Prints the cells of an XLSX workbook, sheet by sheet in the workbook's order, one line a cell:
SHEET<TAB>REF<TAB>VALUE, shared strings resolved. Two workbooks with the same sheets and cell values print the
same lines, whatever their files' dates or the order of their XML parts.

    xlsx_cells.py WORKBOOK.xlsx
"""
import sys
import xml.etree.ElementTree as ET
import zipfile

NS = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
REL = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id'


def text(node):
    return ''.join(t.text or '' for t in node.iter('{%s}t' % NS['m']))


def main(path):
    with zipfile.ZipFile(path) as book:
        shared = []
        if 'xl/sharedStrings.xml' in book.namelist():
            shared = [text(si) for si in ET.fromstring(book.read('xl/sharedStrings.xml')).findall('m:si', NS)]
        rels = {r.get('Id'): r.get('Target') for r in ET.fromstring(book.read('xl/_rels/workbook.xml.rels'))}
        for sheet in ET.fromstring(book.read('xl/workbook.xml')).find('m:sheets', NS):
            part = 'xl/' + rels[sheet.get(REL)].lstrip('/').removeprefix('xl/')
            for cell in ET.fromstring(book.read(part)).iter('{%s}c' % NS['m']):
                kind, value = cell.get('t'), cell.find('m:v', NS)
                if kind == 's':
                    shown = shared[int(value.text)]
                elif kind == 'inlineStr':
                    shown = text(cell)
                else:
                    shown = value.text if value is not None else ''
                print(f"{sheet.get('name')}\t{cell.get('r')}\t{shown}")


if __name__ == '__main__':
    main(sys.argv[1])
