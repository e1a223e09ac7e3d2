# The workbook behind libreoffice_features.ods and gnumeric_features.ods:
#   /usr/bin/python3 peer_features.py   (python3-openpyxl) writes peers.xlsx, then
#   soffice -env:UserInstallation=file:///tmp/lo-ods --headless --convert-to ods peers.xlsx
#   ssconvert peers.xlsx gnumeric_features.ods
import datetime, openpyxl
from openpyxl.styles import Font, PatternFill, Alignment, Border, Side
from openpyxl.comments import Comment
from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Data"
ws["A1"] = 1.5
ws["B1"] = "text"
ws["C1"] = True
ws["D1"] = datetime.datetime(2024, 3, 1, 12, 30, 0)
ws["D1"].number_format = "yyyy-mm-dd hh:mm:ss"
ws["E1"] = "=A1*2"
ws["A2"] = 0.25
ws["A2"].number_format = "0%"
ws["B2"] = 1234.5
ws["B2"].number_format = "#,##0.00"
ws["C2"] = "=SUM(A1:A2)"
ws["D2"] = "bold red"
ws["D2"].font = Font(bold=True, color="FF0000", size=14, name="Liberation Serif")
ws["E2"] = "fill"
ws["E2"].fill = PatternFill("solid", fgColor="FFFF00")
ws["A3"] = "merged"
ws.merge_cells("A3:B4")
ws["C3"] = "wrap center"
ws["C3"].alignment = Alignment(horizontal="center", vertical="top", wrap_text=True)
ws["D3"] = "border"
ws["D3"].border = Border(top=Side(style="thin", color="0000FF"), bottom=Side(style="double"))
ws["E3"] = "note"
ws["E3"].comment = Comment("a comment", "me")
ws["A5"] = 1.0/3
ws["A6"] = -7
ws["A6"].number_format = "0.00;[Red]-0.00"
ws["B6"] = datetime.time(13, 45)
ws["B6"].number_format = "hh:mm"
ws["C6"] = "=1/0"
ws.column_dimensions["B"].width = 20
ws.column_dimensions["F"].hidden = True
ws.row_dimensions[2].height = 30
ws.row_dimensions[8].hidden = True
ws["A8"] = "hidden row"
ws["A10"] = "a  b"
ws.freeze_panes = "B2"
ws2 = wb.create_sheet("Other Sheet")
ws2["A1"] = "=Data!A1+1"
ws2["B1"] = 42
ws2.protection.sheet = True
wb.defined_names.append(DefinedName("Area", attr_text="Data!$A$1:$B$2"))
wb.save("peers.xlsx")
